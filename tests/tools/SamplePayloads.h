#pragma once

#include <string>

// The payloads of the sample pictures, shared by their generator and the tests.
namespace samples {

inline const std::string kTextPayload = "aztec-read sample";
inline const std::string kPhotoPayload = "aztec-read photo sample";
// The two symbols of the picture with two.
inline const std::string kFirstOfTwo = "first of two symbols";
inline const std::string kSecondOfTwo = "second of two symbols";

// Bytes that are not text: a NUL, bytes of the high half and a stray UTF-8 lead.
inline std::string binaryPayload() { return std::string("raw\0\x01\xfe\xff\xc3 end", 12); }

}  // namespace samples
