#include "dirizada/maven/pom_parser.h"

#include "dirizada/maven/pom_handler_table.h"
#include "platform/text.h"

namespace dirizada::maven {

PomParser::PomParser() : paths_(CustomList::nil()) { b_.reserve(16); }

const PomHandler* PomParser::lookup(const CustomList::Ptr& path) {
  const auto& map = handlerMap();
  if (auto found = map.find(path); found != map.end()) return found->second.get();
  const auto& wildcards = wildcardHandlerMap();
  if (auto wildcard = wildcards.find(path->tail()); wildcard != wildcards.end()) return wildcard->second.get();
  return nullptr;
}

void PomParser::startElement(std::string_view name) {
  paths_ = CustomList::cons(std::string(name), std::move(paths_));
  const PomHandler* handler = lookup(paths_);
  handlers_.push_back(handler);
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
  if (handlers_.empty() || !handlers_.back()) return;
  if (handlers_.back()->kind() != PomHandler::Kind::section) b_.append(text);
}

void PomParser::endElement(std::string_view) {
  paths_ = paths_->tail();  // raises on an end without a start
  const PomHandler* handler = handlers_.back();
  handlers_.pop_back();
  if (handler) {
    switch (handler->kind()) {
      case PomHandler::Kind::property:
        static_cast<const PropertyHandler*>(handler)->content(state_, b_);
        break;
      case PomHandler::Kind::content:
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
