// The texts the user is shown about data files: a file that is missing, too
// large to read, not readable (a FIFO or a device among them), or could not
// be saved. The first line of the missing-file message is the fixed text the
// program has always shown; the lines after it name the file and the folder
// it was looked for in.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/file_replacer.h"

namespace velmora {

inline constexpr const char* kMessageFileMissingText = "找不到配置文件";
inline constexpr const char* kMessageFileTooLargeText = "文件太大，未读取";
inline constexpr const char* kMessageSaveFailedText = "保存失败";
inline constexpr const char* kMessageFileUnreadableText = "无法读取文件";
// An import's refusals: the file is no exported settings file at all, or one
// of its settings is missing or not a number.
inline constexpr const char* kMessageNotSettingsFileText = "不是导出的设置文件";
inline constexpr const char* kMessageSettingMissingText = "设置文件缺少一项设置";
inline constexpr const char* kMessageSettingNotNumberText = "设置文件中有一项设置的值不是数字";

inline std::string FileMissingMessage(const std::filesystem::path& file) {
  const std::filesystem::path folder =
      file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  return std::string(kMessageFileMissingText) + "\n" + file.filename().string() + "\n" + folder.string();
}

inline std::string FileTooLargeMessage(const std::filesystem::path& file, std::uintmax_t size,
                                       std::uintmax_t limit) {
  return std::string(kMessageFileTooLargeText) + "\n" + file.string() + "\n" + std::to_string(size) + " > " +
         std::to_string(limit) + " bytes";
}

inline std::string FileUnreadableMessage(const std::filesystem::path& file, const std::string& why) {
  return std::string(kMessageFileUnreadableText) + "\n" + file.string() + "\n" + why;
}

inline std::string NotSettingsFileMessage(const std::filesystem::path& file) {
  return std::string(kMessageNotSettingsFileText) + "\n" + file.string();
}

inline std::string SettingMissingMessage(const std::filesystem::path& file, const std::string& key) {
  return std::string(kMessageSettingMissingText) + "\n" + file.string() + "\n" + key;
}

inline std::string SettingNotNumberMessage(const std::filesystem::path& file, const std::string& key,
                                           const std::string& value) {
  return std::string(kMessageSettingNotNumberText) + "\n" + file.string() + "\n" + key + " = " + value;
}

inline std::string SaveFailedMessage(const SaveResult& result) {
  return std::string(kMessageSaveFailedText) + "\n" + result.error();
}

}  // namespace velmora
