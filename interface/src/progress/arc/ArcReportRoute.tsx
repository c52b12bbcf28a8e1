/// The page of `/arc/:id`: the report from the cache at once, or once loaded; a report that
/// cannot be had sends the writer home with one sentence.

import { useEffect, useRef, useState } from "react";
import { useNavigate, useParams } from "react-router-dom";
import type { FullArcReport } from "../../contract";
import { useShellContext } from "../../screen-kit/shellContext";
import { StatusLine } from "../../screen-kit/status";
import { useEngine } from "../../writing-core/provider";
import { ArcReportView } from "./ArcReportView";
import { REPORT_NOT_ON_DESK } from "./arcWords";
import { useArc } from "./useArc";

/// The report id a route names, or null when it is not a whole number written in digits (the
/// address is outside input: "0x10" or "1e2" name no report).
export function reportIdOf(param: string | undefined): number | null {
  if (param === undefined || !/^\d+$/.test(param)) return null;
  const id = Number(param);
  return Number.isSafeInteger(id) ? id : null;
}

export function ArcReportRoute() {
  const { id: param } = useParams();
  const id = reportIdOf(param);
  const arc = useArc();
  const { online } = useEngine();
  const shell = useShellContext();
  const navigate = useNavigate();
  const [loaded, setLoaded] = useState<FullArcReport | null>(null);
  const report = id === null ? null : loaded?.id === id ? loaded : arc.reportFor(id);
  const { loadReport } = arc;
  // Through a ref: a new sentence callback from the shell must not start the load again.
  const say = useRef(shell.saySentence);
  say.current = shell.saySentence;
  const shown = report !== null;

  useEffect(() => {
    if (shown) return;
    const leave = () => {
      say.current({ text: REPORT_NOT_ON_DESK, tone: "alert" });
      navigate("/", { replace: true });
    };
    if (id === null) {
      leave();
      return;
    }
    let live = true;
    loadReport(id).then(
      (found) => {
        if (live) setLoaded(found);
      },
      () => {
        if (live) leave();
      },
    );
    return () => {
      live = false;
    };
  }, [id, shown, loadReport, navigate]);

  return (
    <main className="arc-report-page">
      <div className="arc-report-page__body" style={{ maxWidth: 640 }}>
        {report !== null && <ArcReportView report={report} onBack={() => navigate("/")} />}
      </div>
      <StatusLine sentence={shell.sentence} online={online} />
    </main>
  );
}
