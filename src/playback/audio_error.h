#pragma once

#include <stdexcept>

// A failure of the audio engine; what() is the description the user sees.
class AudioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
