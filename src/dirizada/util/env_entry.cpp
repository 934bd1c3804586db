/*
 * Each read queries both sources afresh and keeps nothing, so two reads can differ when the
 * environment or the property store changes in between.
 */
#include "dirizada/util/env_entry.h"

#include "platform/env.h"
#include "platform/properties.h"
#include "platform/record_text.h"

namespace dirizada::util {

EnvValues EnvEntry::read() const {
  return EnvValues{platform::getEnv(envName), platform::Properties::process().get(propName)};
}

std::string EnvEntry::toString() const { return "EnvEntry(" + envName + "," + propName + ")"; }

std::string EnvValues::toString() const {
  return "EnvValues(" + platform::textOf(env) + "," + platform::textOf(prop) + ")";
}

}  // namespace dirizada::util
