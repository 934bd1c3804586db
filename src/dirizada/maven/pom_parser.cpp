/*
 * Turns parse events into calls on the handler rows. Each start pushes one entry, even for an
 * element no row covers, and each end pops one, so the stack stays level with the document. Text
 * gathers in a single buffer shared by all depths and cleared at every start and end, so a row
 * receives just the text after its last child element.
 */
#include "dirizada/maven/pom_parser.h"

#include "dirizada/maven/custom_list.h"
#include "platform/text.h"

namespace dirizada::maven {

PomParser::PomParser() { b_.reserve(16); }

void PomParser::startElement(std::string_view name) {
  const PomPathNode* parent = open_.empty() ? &handlerTree() : open_.back().node;
  const PomPathNode* node = parent ? parent->child(name) : nullptr;
  // A row for the exact path wins over the parent's any-name row. Below an unknown element parent
  // is null, so its whole subtree gets no handler.
  const PomHandler* handler = node && node->handler ? node->handler : parent ? parent->anyChild : nullptr;
  open_.push_back({node, handler});
  b_.clear();
  if (!handler) return;
  switch (handler->kind()) {
    case PomHandler::Kind::content:
      break;
    case PomHandler::Kind::section:
      static_cast<const SectionHandler*>(handler)->start(state_);
      break;
    case PomHandler::Kind::property:
      state_.propertyNameOpt = std::string(name);
      break;
  }
}

void PomParser::characters(std::string_view text) {
  if (open_.empty() || !open_.back().handler) return;
  if (open_.back().handler->kind() != PomHandler::Kind::section) b_.append(text);
}

void PomParser::endElement(std::string_view) {
  // The path of no open element has no tail: an end without a start fails
  // as taking it does.
  if (open_.empty()) CustomList::nil()->tail();
  const PomHandler* handler = open_.back().handler;
  open_.pop_back();
  if (handler) {
    switch (handler->kind()) {
      case PomHandler::Kind::property:
        static_cast<const PropertyHandler*>(handler)->content(state_, b_);
        break;
      case PomHandler::Kind::content:
        // Content rows get trimmed text, while property rows above get it exactly as collected.
        static_cast<const ContentHandler*>(handler)->content(state_, std::string(platform::trim(b_)));
        break;
      case PomHandler::Kind::section:
        static_cast<const SectionHandler*>(handler)->end(state_);
        break;
    }
  }
  b_.clear();
}

}  // namespace dirizada::maven
