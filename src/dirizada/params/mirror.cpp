/*
 * Turns mirror strings into mirrors and applies a list of mirrors to a list of repositories. parse
 * strips the kind prefix and leaves the splitting to parseMirrorString, whose error it passes on.
 * replace asks the mirrors in order through matches, then uses sameRepository to drop repeats from
 * the rewritten list.
 */
#include "dirizada/params/mirror.h"

#include <algorithm>

#include "dirizada/ivy/ivy_repository.h"
#include "dirizada/maven/maven_repository.h"
#include "dirizada/params/maven_mirror.h"
#include "dirizada/params/tree_mirror.h"
#include "platform/text.h"

namespace dirizada::params {
namespace {

// Both of kind T and equal as T, or the same object.
template <class T, class Base>
bool sameAs(const Base& a, const Base& b) {
  // The cast gives null for any other kind, so objects of two different kinds never compare equal
  // here.
  const auto* kindA = dynamic_cast<const T*>(&a);
  const auto* kindB = dynamic_cast<const T*>(&b);
  return kindA && kindB && *kindA == *kindB;
}

}  // namespace

bool Mirror::sameRepository(const core::Repository& a, const core::Repository& b) {
  return &a == &b || sameAs<maven::MavenRepository>(a, b) || sameAs<ivy::IvyRepository>(a, b);
}

bool Mirror::sameMirror(const Mirror& a, const Mirror& b) {
  return &a == &b || sameAs<MavenMirror>(a, b) || sameAs<TreeMirror>(a, b);
}

util::Either<std::string, std::pair<std::string, std::vector<std::string>>> Mirror::parseMirrorString(
    std::string_view text) {
  // Only the first '=' splits, so later ones stay in the sources: "a=b=c" gives the destination
  // "a" and the source "b=c".
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) {
    return util::Left("Invalid mirror definition '" + std::string(text) + "', expected 'dest=source1;source2;...'");
  }
  std::vector<std::string> sources;
  std::string_view rest = text.substr(equals + 1);
  for (;;) {
    const std::size_t semicolon = rest.find(';');
    // Without a further semicolon the count is npos and substr takes all that remains, so the last
    // source needs no code of its own. "d=a; ;b" gives the sources "a" and "b", while "d=" is
    // accepted with none.
    const std::string_view source = platform::trim(rest.substr(0, semicolon));
    if (!source.empty()) sources.emplace_back(source);
    if (semicolon == std::string_view::npos) break;
    rest.remove_prefix(semicolon + 1);
  }
  return util::Right(std::pair{std::string(platform::trim(text.substr(0, equals))), std::move(sources)});
}

util::Either<std::string, Mirror::MirrorPtr> Mirror::parse(std::string_view text) {
  const bool tree = text.starts_with("tree:");
  if (tree) {
    text.remove_prefix(5);
  } else if (text.starts_with("maven:")) {
    text.remove_prefix(6);
  }
  // The prefix is already gone, so an error message quotes the text without it.
  auto parsed = parseMirrorString(text);
  if (parsed.isLeft()) return util::Left(parsed.left());
  auto [to, from] = std::move(parsed.right());
  if (tree) return util::Right(MirrorPtr(std::make_shared<TreeMirror>(std::move(from), std::move(to))));
  return util::Right(MirrorPtr(std::make_shared<MavenMirror>(std::move(from), std::move(to))));
}

std::vector<RepositoryPtr> Mirror::replace(const std::vector<RepositoryPtr>& repositories,
                                           const std::vector<MirrorPtr>& mirrors) {
  std::vector<RepositoryPtr> result;
  for (const RepositoryPtr& repository : repositories) {
    RepositoryPtr replaced = repository;
    for (const MirrorPtr& mirror : mirrors) {
      if (auto rewritten = mirror->matches(repository)) {
        replaced = std::move(*rewritten);
        break;
      }
    }
    // Repeats are looked for after rewriting, so two repositories that become equal through a
    // mirror collapse into one, at the place of the first.
    const bool seen = std::any_of(result.begin(), result.end(),
                                  [&](const RepositoryPtr& earlier) { return sameRepository(*earlier, *replaced); });
    if (!seen) result.push_back(std::move(replaced));
  }
  return result;
}

}  // namespace dirizada::params
