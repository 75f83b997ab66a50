#include "app/Inspectors/PackageFileImport.h"

#include <thread>

#include "appmodel/AppModel.h"
#include "appmodel/Messages.h"
#include "appmodel/OpenDocument.h"

namespace vx::PackageFileImport {

bool apply(AppModel& model, const ProjectTicket& ticket, const Prepared& prepared, const std::string& label,
           const Use& use) {
  if (!model.document().isOpen(ticket)) return false;
  if (!prepared) {
    model.messages().errorMessage.set(prepared.error());
    return false;
  }
  const std::string name = *prepared;
  model.document().edit(label, [&](DemoProject& p) { use(p, name); });
  return true;
}

void start(AppModel& model, const std::filesystem::path& source, Prepare prepare, std::string label, Use use,
           std::function<void()> done) {
  const auto ticket = model.document().openProjectTicket();
  const auto& package = model.document().package.get();
  if (!ticket || !package || !model.document().project.get()) return;
  AppModel* m = &model;
  // The model's handoff runs the result only while the model exists, so the thread may outlive it.
  std::thread([handoff = model.mainHandoff(), m, package = *package, source, ticket = *ticket,
               prepare = std::move(prepare), label = std::move(label), use = std::move(use),
               done = std::move(done)]() mutable {
    Prepared prepared = prepare(package, source);
    // The model goes before the main queue; once it has gone, nothing is left to tell.
    if (handoff.alive.expired()) return;
    handoff([m, ticket, prepared = std::move(prepared), label = std::move(label), use = std::move(use),
             done = std::move(done)] {
      apply(*m, ticket, prepared, label, use);
      if (done) done();
    });
  }).detach();
}

}  // namespace vx::PackageFileImport
