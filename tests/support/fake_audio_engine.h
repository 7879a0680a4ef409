/*
 * Backs the playback tests with an AudioEngine whose position is a settable field and whose calls
 * are recorded by name, so tests can compare call sequences and reading counts.
 */
#pragma once

#include "playback/audio_engine.h"

#include <QStringList>

#include <cstdint>
#include <set>
#include <string>

// An engine without sound. It records every call by name and fails the
// operations named in fail_on with fail_text.
class FakeAudioEngine final : public AudioEngine {
public:
    void open() override { call("open"); }
    void load(const QString& path) override {
        call("load");
        loaded = path;
    }
    void play() override { call("play"); }
    void pause() override { call("pause"); }
    void resume() override { call("resume"); }
    void halt() override { call("halt"); }
    std::int64_t position_ms() const override {
        ++position_reads;
        return position;
    }

    std::set<std::string> fail_on;
    std::string fail_text = "engine says no";
    std::int64_t position = -1;
    // This is mutable so that the const position_ms can count its readings.
    mutable int position_reads = 0;
    QStringList calls;
    QString loaded;

private:
    // The name is recorded before the possible throw, so a failed operation still appears in
    // calls.
    void call(const char* name) {
        calls << QString::fromLatin1(name);
        if (fail_on.count(name))
            throw AudioError(fail_text);
    }
};
