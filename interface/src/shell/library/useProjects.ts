/// The access point to the account's books. Outside a provider it answers a book list that is
/// not served: empty, `unavailable`, and every change refused with "projects_not_served".

import { useContext } from "react";
import { ProjectsContext, type ProjectsState } from "./projectsState";

export function useProjects(): ProjectsState {
  return useContext(ProjectsContext);
}
