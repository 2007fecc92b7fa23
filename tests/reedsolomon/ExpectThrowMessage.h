#pragma once

#include <gtest/gtest.h>

#include <string>

namespace Aztec {
namespace ReedSolomon {

// Runs action and expects it to throw exactly an E whose what() is message.
template <typename E, typename Action>
void expectThrowMessage(Action action, const std::string& message) {
    try {
        action();
    } catch (const E& e) {
        EXPECT_EQ(std::string(e.what()), message);
        return;
    } catch (...) {
        ADD_FAILURE() << "threw another exception type; expected \"" << message << "\"";
        return;
    }
    ADD_FAILURE() << "did not throw \"" << message << "\"";
}

}  // namespace ReedSolomon
}  // namespace Aztec
