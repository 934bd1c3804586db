/*
 * Reads arrays of host credentials from JSON and converts them into values with parsed user and
 * password. One table of members per record type drives a shared reader: ListCodec walks the array
 * and readObject fills each record through the member pointers. Reading keeps user and password as
 * plain text, and a malformed reference surfaces later, when credentials() runs convert. The text
 * forms of the finished values go through maskedText so that the password stays hidden.
 */
#include "ruvov/cli/config/credentials.h"

#include <array>
#include <cstdint>
#include <functional>

#include "platform/failure.h"
#include "platform/record_text.h"
#include "quenwick/jsonreader/json_reader.h"

namespace ruvov::cli::config {
namespace {

using quenwick::jsonreader::JsonReader;
using quenwick::jsonreader::JsonValueCodec;

// One member of a credential object: its name and how its value is stored.
template <class Record>
struct Member {
  std::string_view name;
  // At most one of the two pointers is set. Both are null for the host, which readObject
  // recognises by its index and not by a pointer.
  std::optional<std::string> Record::*text = nullptr;
  std::optional<bool> Record::*flag = nullptr;
};

template <class Record, std::size_t N>
Record readObject(JsonReader& reader, const std::array<Member<Record>, N>& members) {
  if (!reader.isNextToken('{')) reader.readNullOrTokenError(std::nullopt, '{');
  Record record;
  // With 8 members this starts as FF hex and becomes FE once the host is read. The shift needs N
  // to be below 32.
  std::uint32_t missing = (1u << N) - 1;  // bit i: member i not seen yet; bit 0 is "host"
  if (!reader.isNextToken('}')) {
    // The test for '}' consumed a token, which must be given back before the first key is read.
    reader.rollbackToken();
    do {
      std::int32_t length = reader.readKeyAsCharBuf();
      std::size_t index = 0;
      while (index < N && !reader.isCharBufEqualsTo(length, members[index].name)) ++index;
      if (index == N) {
        reader.skip();
        // Unknown members are skipped with their value. In a do-while loop, continue jumps to the
        // comma test, so the next member is still read.
        continue;
      }
      // A cleared bit means the name was already seen. A null value clears it as well, so a null
      // followed by a text for the same name is still a duplicate.
      if ((missing & (1u << index)) == 0) reader.duplicatedKeyError(length);
      missing &= ~(1u << index);
      const Member<Record>& member = members[index];
      // The host is read before the null test, so unlike the other members it has no null branch.
      if (index == 0) {
        record.host = reader.readString();
      } else if (reader.isNextToken('n')) {
        // The 'n' is already consumed and the rest of the null is read here. The field keeps its
        // unset state, just as if the member were absent.
        reader.readNullOrError(0, "expected value or null");
      } else {
        reader.rollbackToken();
        if (member.text)
          record.*member.text = reader.readString();
        else
          record.*member.flag = reader.readBoolean();
      }
    } while (reader.isNextToken(','));
    if (!reader.isCurrentToken('}')) reader.objectEndOrCommaError();
  }
  // Also covers an empty object, which skips the loop with all bits still set. Just bit 0 is
  // tested, so the other members may be missing.
  if (missing & 1u) reader.requiredFieldError(members[0].name);
  return record;
}

template <class Record, std::size_t N>
class ListCodec : public JsonValueCodec<std::vector<Record>> {
 public:
  explicit ListCodec(std::array<Member<Record>, N> members) : members_(members) {}
  // Both a JSON null and an empty array give the default, which is an empty list when the read
  // starts from nullValue().
  std::vector<Record> decodeValue(JsonReader& reader, std::vector<Record> defaultValue) const override {
    if (!reader.isNextToken('[')) return reader.readNullOrTokenError(std::move(defaultValue), '[');
    if (reader.isNextToken(']')) return defaultValue;
    reader.rollbackToken();
    std::vector<Record> records;
    do {
      records.push_back(readObject(reader, members_));
    } while (reader.isNextToken(','));
    if (!reader.isCurrentToken(']')) reader.arrayEndOrCommaError();
    return records;
  }
  std::vector<Record> nullValue() const override { return {}; }

 private:
  std::array<Member<Record>, N> members_;
};

// The user (an empty text goes to the parser) and the password (an empty
// text is no password) as options, or every message of the two that fail.
template <class Record, class Value>
dirizada::util::Either<std::vector<std::string>, Value> convert(const Record& record) {
  std::vector<std::string> messages;
  // Returns none both for an absent text and for a failed parse; the difference is that a failure
  // adds to messages. Callers must therefore test messages before they use the options.
  auto option = [&](const std::optional<std::string>& text, std::string_view word) -> std::optional<PasswordOption> {
    if (!text) return std::nullopt;
    auto parsed = PasswordOption::parse(*text);
    if (parsed.isRight()) return parsed.right();
    messages.push_back(malformedMessage(Record::kCredentialsType, word) + ": " + parsed.left());
    return std::nullopt;
  };
  // The user is parsed first, which fixes the order of the messages. A bad user does not stop the
  // password from being checked, so both faults are reported together.
  std::optional<PasswordOption> user = option(record.user, "user");
  std::optional<PasswordOption> password =
      record.password && !record.password->empty() ? option(record.password, "password") : std::nullopt;
  if (!messages.empty()) return dirizada::util::Left(std::move(messages));
  return dirizada::util::Right(record.toCredentialsValue(std::move(user), std::move(password)));
}

// Tells whether a password is set but nothing about it, not even its length.
std::string maskedText(const std::optional<PasswordOption>& password) { return password ? "Some(****)" : "None"; }

}  // namespace

std::string malformedMessage(std::string_view credentialsType, std::string_view userOrPassword) {
  return "Malformed " + std::string(credentialsType) + " credentials " + std::string(userOrPassword) +
         " value (expected 'value:\u2026', or 'file:/path', or 'env:ENV_VAR_NAME')";
}

const JsonValueCodec<std::vector<RepositoryCredentialsAsJson>>& RepositoryCredentialsAsJson::listJsonCodec() {
  using R = RepositoryCredentialsAsJson;
  // "host" has to stay first, because readObject ties index 0 to the required text. Flags pass
  // nullptr for the text pointer to reach the third field.
  static const ListCodec<R, 8> codec({{
      {"host"},
      {"user", &R::user},
      {"password", &R::password},
      {"realm", &R::realm},
      {"optional", nullptr, &R::optional},
      {"matchHost", nullptr, &R::matchHost},
      {"httpsOnly", nullptr, &R::httpsOnly},
      {"passOnRedirect", nullptr, &R::passOnRedirect},
  }});
  return codec;
}

const JsonValueCodec<std::vector<PublishCredentialsAsJson>>& PublishCredentialsAsJson::listJsonCodec() {
  using R = PublishCredentialsAsJson;
  // The same layout with five members. The flags known just to repository credentials are skipped
  // here as unknown names.
  static const ListCodec<R, 5> codec({{
      {"host"},
      {"user", &R::user},
      {"password", &R::password},
      {"realm", &R::realm},
      {"httpsOnly", nullptr, &R::httpsOnly},
  }});
  return codec;
}

dirizada::util::Either<std::vector<std::string>, RepositoryCredentials> RepositoryCredentialsAsJson::credentials()
    const {
  return convert<RepositoryCredentialsAsJson, RepositoryCredentials>(*this);
}

dirizada::util::Either<std::vector<std::string>, PublishCredentials> PublishCredentialsAsJson::credentials() const {
  return convert<PublishCredentialsAsJson, PublishCredentials>(*this);
}

RepositoryCredentials RepositoryCredentialsAsJson::toCredentialsValue(
    std::optional<PasswordOption> parsedUser, std::optional<PasswordOption> parsedPassword) const {
  // The fields are filled by position. The last four are all optional booleans, so a swapped pair
  // would still compile.
  return {host,      std::move(parsedUser), std::move(parsedPassword), realm, optional, matchHost,
          httpsOnly, passOnRedirect};
}

PublishCredentials PublishCredentialsAsJson::toCredentialsValue(std::optional<PasswordOption> parsedUser,
                                                                std::optional<PasswordOption> parsedPassword) const {
  return {host, std::move(parsedUser), std::move(parsedPassword), realm, httpsOnly};
}

std::string RepositoryCredentials::toString() const {
  using platform::textOf;
  return "RepositoryCredentials(" + host + ", " + textOf(user) + ", " + maskedText(password) + ", " + textOf(realm) +
         ", " + textOf(optional) + ", " + textOf(matchHost) + ", " + textOf(httpsOnly) + ", " + textOf(passOnRedirect) +
         ")";
}

std::string PublishCredentials::toString() const {
  using platform::textOf;
  // The password must go through maskedText here as well, since this text may be printed.
  return "PublishCredentials(" + host + ", " + textOf(user) + ", " + maskedText(password) + ", " + textOf(realm) +
         ", " + textOf(httpsOnly) + ")";
}

}  // namespace ruvov::cli::config
