/// The route of a book (`/project/:projectId`): loads the book's detail and shows its page, or
/// says the book is not on this desk.

import { useCallback, useEffect, useRef, useState } from "react";
import { useNavigate, useParams } from "react-router-dom";
import { useProjects } from "../library";
import { BookPage } from "./BookPage";

export const NOT_ON_DESK = "That project is not on this desk.";

/// The book id of a route parameter: digits only, so "12abc" or "1e3" name no book.
export function bookIdOf(param: string | undefined): number | null {
  if (param === undefined || !/^\d{1,10}$/.test(param)) return null;
  const id = Number(param);
  return id >= 1 && id <= 2_147_483_647 ? id : null;
}

export function BookRoute() {
  const id = bookIdOf(useParams().projectId);
  const { getProject, details } = useProjects();
  const navigate = useNavigate();
  const [missing, setMissing] = useState<number | null>(null);
  const current = useRef(id);
  current.current = id;

  const load = useCallback(async () => {
    if (id === null) return;
    try {
      await getProject(id);
      if (current.current === id) setMissing(null);
    } catch {
      // A load for a book the route has already left says nothing about the book now shown.
      if (current.current === id) setMissing(id);
    }
  }, [id, getProject]);

  useEffect(() => {
    void load();
  }, [load]);

  if (id === null || missing === id) {
    return (
      <main className="book-page book-page--missing">
        <p>{NOT_ON_DESK}</p>
        <button type="button" className="btn" onClick={() => navigate("/")}>
          Back to your desk
        </button>
      </main>
    );
  }
  const detail = details.get(id);
  if (detail === undefined) return <main className="book-page" />;
  return <BookPage key={id} book={detail.project} pieces={detail.pieces} onReload={load} />;
}
