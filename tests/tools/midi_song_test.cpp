// Reading MIDI files: damaged files of every kind give one message and never stop the program (libsmf
// asserts on some of them), and notes come out paired as they were written.
#include "failure.h"
#include "midi_song.h"
#include "tool_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

namespace {

using tool_test::fixture;
using tool_test::readBytes;

void expectOneClearMessage(const std::vector<unsigned char>& bytes, const std::string& what) {
    SCOPED_TRACE(what);
    try {
        vkchart::loadMidiBytes(bytes, "bad.mid");
        ADD_FAILURE() << "loaded";
    } catch (const vkchart::Failure& e) {
        const std::string message = e.what();
        EXPECT_THAT(message, testing::StartsWith("bad.mid: "));
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
}

TEST(MidiSong, DamagedFilesGiveOneClearMessage) {
    const std::vector<unsigned char> good = readBytes(fixture("golden.mid"));
    ASSERT_GT(good.size(), 100u);
    expectOneClearMessage({}, "empty");
    expectOneClearMessage({'M', 'T', 'h', 'd'}, "a header cut short");
    const std::string text = "this is not a MIDI file at all";
    expectOneClearMessage({text.begin(), text.end()}, "text");
    for (std::size_t cut : {10u, 14u, 22u, 30u, 60u})
        expectOneClearMessage({good.begin(), good.begin() + static_cast<long>(cut)},
                              "cut at " + std::to_string(cut));
    std::vector<unsigned char> hugeTrack = good;
    hugeTrack[18] = 0x7f; // the first track claims far more bytes than the file has
    expectOneClearMessage(hugeTrack, "a track longer than the file");
    std::vector<unsigned char> smpte = good;
    smpte[12] = 0xE7; // -25 frames a second, 40 ticks a frame
    smpte[13] = 0x28;
    expectOneClearMessage(smpte, "SMPTE timing");
}

// Random damage anywhere in a real file: every variant either loads or is refused with a message.
TEST(MidiSong, RandomDamageNeverStopsTheProgram) {
    const std::vector<unsigned char> good = readBytes(fixture("golden.mid"));
    std::mt19937 random(20240); // fixed seed: the same variants every run
    int refused = 0;
    for (int variant = 0; variant < 300; ++variant) {
        std::vector<unsigned char> bytes = good;
        if (variant % 3 == 0) {
            bytes.resize(random() % bytes.size());
        } else {
            for (int k = 0; k < 1 + variant % 4; ++k)
                bytes[random() % bytes.size()] = static_cast<unsigned char>(random());
        }
        try {
            vkchart::loadMidiBytes(bytes, "variant.mid");
        } catch (const vkchart::Failure& e) {
            ++refused;
            EXPECT_THAT(e.what(), testing::StartsWith("variant.mid: "));
        }
    }
    EXPECT_GT(refused, 50) << "the damage should break most variants";
}

TEST(MidiSong, NotesArePairedAsWritten) {
    const vkchart::TemporaryFolder folder;
    tool_test::SongSketch sketch;
    sketch.usPerQuarter = 600000;
    sketch.numerator = 3;
    // The same key twice, overlapping: releases pair with onsets in order.
    sketch.tracks = {{{60, 0, 2, 0}, {60, 1, 2, 0}, {67, 0.5, 0.25, 3}}};
    const vkchart::MidiSong song = tool_test::makeSong(sketch, folder);
    EXPECT_EQ(song.ppqn, tool_test::kPpqn);
    EXPECT_EQ(song.meterNumerator, 3);
    EXPECT_EQ(song.meterDenominator, 4);
    ASSERT_EQ(song.tempos.size(), 1u);
    EXPECT_EQ(song.tempos[0].usPerQuarter, 600000);
    ASSERT_EQ(song.tracks.size(), 2u);
    const auto& notes = song.tracks[1].notes;
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(std::tie(notes[0].key, notes[0].on, notes[0].off), std::tuple(60, 0, 960));
    EXPECT_EQ(std::tie(notes[1].key, notes[1].on, notes[1].channel), std::tuple(67, 240, 3));
    EXPECT_EQ(std::tie(notes[2].key, notes[2].on, notes[2].off), std::tuple(60, 480, 1440));
    EXPECT_TRUE(vkchart::isNoteOn(song.tracks[1].events[notes[1].onEvent]));
    EXPECT_TRUE(vkchart::isNoteOff(song.tracks[1].events[notes[1].offEvent]));
}

} // namespace
