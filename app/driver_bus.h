// The running driver's names on the session bus, shared by the service the
// driver exports and the command-line client that calls it.
#pragma once

namespace velmora::bus {

inline constexpr char kServiceName[] = "org.velmora.Driver1";
inline constexpr char kObjectPath[] = "/org/velmora/Driver1";
inline constexpr char kInterface[] = "org.velmora.Driver1";

// The errors the driver replies with; the message says what was wrong.
inline constexpr char kErrorInvalidSlot[] = "org.velmora.Driver1.Error.InvalidSlot";
inline constexpr char kErrorNoMouse[] = "org.velmora.Driver1.Error.NoMouse";
inline constexpr char kErrorFileError[] = "org.velmora.Driver1.Error.FileError";
inline constexpr char kErrorInvalidRule[] = "org.velmora.Driver1.Error.InvalidRule";

}  // namespace velmora::bus
