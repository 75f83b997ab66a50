#pragma once
// What a long job of the model works with: the model whose open project it reads and edits and
// whose messages it writes, the threads it runs on and the services it calls.
//
// Each job runs its service off the main thread and returns at once (or, for export and voiceover,
// calls `done` when it has ended). None starts while its own task field is set or without an open
// project with a package. Progress reaches the fields through the main queue, at most one delivery
// waiting at a time. A result is applied as one edit, and only to the project the job started for:
// after a switch or a close it is dropped without a message. A cancelled job changes and reports
// nothing.

namespace vx {

class AppModel;
class JobThreads;
struct JobServices;

struct JobContext {
  AppModel& model;
  JobThreads& threads;
  const JobServices& services;
};

}  // namespace vx
