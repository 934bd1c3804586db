/*
 * Computes the derived figures of the progress records and makes changed copies of them. Each with
 * method copies the whole record and replaces one field, so calls can be chained and the source
 * stays as it was. The free functions at the end give callers one way to ask either kind of record
 * held in the variant.
 */
#include "dirizada/cache/loggers/refresh_info.h"

namespace dirizada::cache::loggers {

std::optional<double> DownloadInfo::fraction() const {
  if (!length) return std::nullopt;
  return static_cast<double>(downloaded) / static_cast<double>(*length);
}

std::optional<double> DownloadInfo::rate(std::int64_t now) const {
  if (now <= startTime) return std::nullopt;
  // Leaves out the resumed part: 3000 bytes now, 1000 of them present at the start, after 500 ms
  // give 2000 / 500 * 1000 = 4000 bytes per second.
  return static_cast<double>(downloaded - previouslyDownloaded) / static_cast<double>(now - startTime) * 1000.0;
}

DownloadInfo DownloadInfo::withDownloaded(std::int64_t value) const {
  DownloadInfo copy = *this;
  copy.downloaded = value;
  return copy;
}

DownloadInfo DownloadInfo::withPreviouslyDownloaded(std::int64_t value) const {
  DownloadInfo copy = *this;
  copy.previouslyDownloaded = value;
  return copy;
}

DownloadInfo DownloadInfo::withLength(std::optional<std::int64_t> value) const {
  DownloadInfo copy = *this;
  copy.length = value;
  return copy;
}

DownloadInfo DownloadInfo::withWatching(bool value) const {
  DownloadInfo copy = *this;
  copy.watching = value;
  return copy;
}

DownloadInfo DownloadInfo::withSuccess(bool value) const {
  DownloadInfo copy = *this;
  copy.success = value;
  return copy;
}

CheckUpdateInfo CheckUpdateInfo::withRemoteTimeOpt(std::optional<std::int64_t> value) const {
  CheckUpdateInfo copy = *this;
  copy.remoteTimeOpt = value;
  return copy;
}

CheckUpdateInfo CheckUpdateInfo::withIsDone(bool value) const {
  CheckUpdateInfo copy = *this;
  copy.isDone = value;
  return copy;
}

CheckUpdateInfo CheckUpdateInfo::withSuccess(bool value) const {
  CheckUpdateInfo copy = *this;
  copy.success = value;
  return copy;
}

std::optional<double> fraction(const RefreshInfo& info) {
  if (const auto* download = std::get_if<DownloadInfo>(&info)) return download->fraction();
  return std::nullopt;
}

bool success(const RefreshInfo& info) {
  // The generic lambda needs a success field in every alternative of the variant.
  return std::visit([](const auto& record) { return record.success; }, info);
}

bool watching(const RefreshInfo& info) {
  const auto* download = std::get_if<DownloadInfo>(&info);
  return download != nullptr && download->watching;
}

RefreshInfo withSuccess(const RefreshInfo& info, bool value) {
  // The explicit return type wraps both results in the variant, since std::visit needs one common
  // type.
  return std::visit([value](const auto& record) -> RefreshInfo { return record.withSuccess(value); }, info);
}

}  // namespace dirizada::cache::loggers
