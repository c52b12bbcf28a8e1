#include <csignal>

#include "app/run_application.h"

int main(int argc, char** argv) {
  // A peer that goes away mid-write (a closed pipe) must fail that write, not end the process.
  std::signal(SIGPIPE, SIG_IGN);
  lumeno::app::run_application(argc, argv);
  return 0;
}
