/*
 * Runs make_app_context on a short-lived thread and blocks the caller until the result is handed
 * back through a Job.
 */
#include "app/context_thread.h"

#include <pthread.h>

#include <memory>
#include <optional>

namespace lumeno::app {
namespace {

struct Job {
  const config::EmbeddedAssetTable* assets;
  // Empty until run_job has stored an outcome, which may itself be an error.
  std::optional<Result<config::AppContext>> result;
};

void* run_job(void* data) {
  auto* job = static_cast<Job*>(data);
  job->result.emplace(config::make_app_context(*job->assets));
  return nullptr;
}

struct AttrDestroy {
  void operator()(pthread_attr_t* a) const { pthread_attr_destroy(a); }
};

}  // namespace

Result<config::AppContext> build_context_on_thread(const config::EmbeddedAssetTable& assets) {
  pthread_attr_t attr_storage;
  if (pthread_attr_init(&attr_storage) != 0) return fail("thread_create");
  std::unique_ptr<pthread_attr_t, AttrDestroy> attr(&attr_storage);
  if (pthread_attr_setstacksize(attr.get(), kContextStackBytes) != 0) return fail("thread_create");

  // Lives in this stack frame, which works only because the join below waits for the thread that
  // writes to it.
  Job job{&assets, std::nullopt};
  pthread_t thread;
  if (pthread_create(&thread, attr.get(), run_job, &job) != 0) return fail("thread_create");
  if (pthread_join(thread, nullptr) != 0 || !job.result) return fail("thread_join");
  return std::move(*job.result);
}

}  // namespace lumeno::app
