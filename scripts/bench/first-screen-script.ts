/// How much script the first screens load, in the production bundle: the signed-out screen (the
/// script module and what it imports statically) and the first signed-in screen (those with the
/// desk route's scripts, which a signed-in shell loads at once), each as raw and gzipped bytes
/// beside the aim, and the scripts each one reads. The static import graph is the bundler's own,
/// so a module kept in the script module by a stray static import counts where it is read.
/// Prints figures; asserts nothing.
///
///   npx tsx scripts/bench/first-screen-script.ts
import { buildFirstScreens, type FirstScreen } from "../../interface/firstScreens";

/// The aims for each first screen, in bytes.
const AIM = { bytes: 900_000, gzip: 300_000 };

// The production flavour, as the release build makes it: no test hooks, an https service origin.
process.env.VITE_LUMENO_TEST_HOOKS = "";
process.env.VITE_LUMENO_APP_ENV = "production";
process.env.VITE_LUMENO_SERVICE_ORIGIN = "https://desk.lumeno.example";

const figure = (n: number) => n.toLocaleString("en-GB").padStart(11);

function row(name: string, screen: FirstScreen): string {
  const within = screen.bytes <= AIM.bytes && screen.gzip <= AIM.gzip ? "within" : "over";
  return `${name.padEnd(30)}${figure(screen.bytes)} bytes, ${figure(screen.gzip)} gzipped  (aim ${figure(AIM.bytes)} / ${figure(AIM.gzip)}: ${within})`;
}

const built = await buildFirstScreens();
console.log(row("first screen signed out:", built.signedOut));
console.log(row("first signed-in screen:", built.signedIn));
for (const [name, screen] of [["signed out", built.signedOut], ["signed in", built.signedIn]] as const) {
  console.log(`\n${name} reads:`);
  for (const script of [...screen.scripts].sort((a, b) => b.bytes - a.bytes)) {
    console.log(`  ${script.file.padEnd(44)}${figure(script.bytes)}${figure(script.gzip)}`);
  }
}
const ineffective = built.warnings.filter((w) => w.code === "INEFFECTIVE_DYNAMIC_IMPORT");
if (ineffective.length > 0) console.log(`\nkept in by a static import:\n${ineffective.map((w) => `  ${w.message.trim()}`).join("\n")}`);
