/*
 * Composes the messages of resolution failures and joins several failures into one. The
 * constructors build their text from the arguments before the members take these over, so the
 * order of base and members matters. Joining first flattens nested groups into a list of simple
 * errors and wraps that list again only if it holds more than one, so groups never nest.
 */
#include "dirizada/error/resolution_error.h"

namespace dirizada::error {

namespace {

std::string cantDownloadMessage(const core::Module& module, const version::VersionConstraint& constraint,
                                const std::vector<std::string>& perRepositoryErrors) {
  std::string message = "Error downloading " + module.repr() + ":" + constraint.asString() + "\n";
  for (std::size_t index = 0; index < perRepositoryErrors.size(); ++index) {
    if (index > 0) message += "\n";
    message += "  ";
    // Each line of a repository's error gets the two-space indent, not just the first: "a\nb"
    // comes out as "  a\n  b".
    for (const char c : perRepositoryErrors[index]) message += c == '\n' ? std::string("\n  ") : std::string(1, c);
  }
  return message;
}

std::string severalMessage(const ResolutionError::Simple& head,
                           const std::vector<std::shared_ptr<const ResolutionError::Simple>>& tail) {
  std::string message = *head.message();
  for (const auto& error : tail) message += "\n" + *error->message();
  return message;
}

}  // namespace

// The base is initialised before the members, so the message is built while the module, constraint
// and errors still hold their values; the moves below come after it.
ResolutionError::CantDownloadModule::CantDownloadModule(core::Resolution resolution,
                                                        std::shared_ptr<const core::Module> module,
                                                        version::VersionConstraint versionConstraint,
                                                        std::vector<std::string> perRepositoryErrors)
    : Simple("dirizada.error.ResolutionError$CantDownloadModule", std::move(resolution),
             cantDownloadMessage(*module, versionConstraint, perRepositoryErrors)),
      module_(std::move(module)),
      versionConstraint_(std::move(versionConstraint)),
      perRepositoryErrors_(std::move(perRepositoryErrors)) {}

ResolutionError::MaximumIterationReached::MaximumIterationReached(core::Resolution resolution)
    : Simple("dirizada.error.ResolutionError$MaximumIterationReached", std::move(resolution),
             "Maximum number of iterations reached") {}

// The group answers resolution() with the head's resolution; those of the other errors are reached
// through tail(). The head must not be null, as it is read before it is stored.
ResolutionError::Several::Several(std::shared_ptr<const Simple> head, std::vector<std::shared_ptr<const Simple>> tail)
    : ResolutionError("dirizada.error.ResolutionError$Several", head->resolution(), severalMessage(*head, tail)),
      head_(std::move(head)),
      tail_(std::move(tail)) {}

std::shared_ptr<const ResolutionError> ResolutionError::from(
    std::shared_ptr<const ResolutionError> head, const std::vector<std::shared_ptr<const ResolutionError>>& tail) {
  std::vector<std::shared_ptr<const Simple>> all;
  const auto flatten = [&all](const std::shared_ptr<const ResolutionError>& error) {
    if (const auto several = std::dynamic_pointer_cast<const Several>(error)) {
      all.push_back(several->head());
      all.insert(all.end(), several->tail().begin(), several->tail().end());
    } else {
      // The cast is unchecked: it relies on each error that is not a Several deriving from Simple.
      // A new class directly under ResolutionError would break this.
      all.push_back(std::static_pointer_cast<const Simple>(error));
    }
  };
  flatten(head);
  for (const auto& error : tail) flatten(error);
  if (all.size() == 1) return all.front();
  // The first error is kept before the erase removes it, and what is left becomes the tail. A head
  // grouping a and b with a tail of c gives the list a, b, c, and so a Several with head a and
  // tail b, c.
  const std::shared_ptr<const Simple> first = all.front();
  all.erase(all.begin());
  return std::make_shared<const Several>(first, std::move(all));
}

}  // namespace dirizada::error
