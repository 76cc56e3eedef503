// Golden pairs for the compiler: the checked-in MIDI of tests/data/tools/golden.abc must give exactly the
// checked-in record file, accompaniment and melody, and the record file must load back as it was compiled.
#include "chart_compiler.h"
#include "failure.h"
#include "nel_reader.h"
#include "record_writer.h"
#include "song_split.h"
#include "tool_test_support.h"

#include "NeL/RecordList.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using tool_test::fixture;
using tool_test::readBytes;

// Every test of the compiler here goes through these options, so the bytes compared, the split
// files and the loaded-back chart all describe the same compilation. The list name must stay
// "golden", since the load-back test asks for that name, and the onset delay must stay the one
// subtracted where the score is compared with its two halves.
vkchart::CompiledSong compileGolden(const vkchart::MidiSong& song) {
    vkchart::CompileOptions options;
    options.listName = "golden";
    options.onsetDelay = vkchart::kAbc2midiOnsetDelay;
    return vkchart::compileSong(song, options);
}

// The comparison is byte for byte, so a change in the compiler or in the writer's layout fails
// here until golden.nat is made again.
TEST(Golden, ScoreCompilesToTheCheckedInRecordFile) {
    const vkchart::MidiSong song = vkchart::loadMidi(fixture("golden.mid"));
    EXPECT_EQ(vkchart::recordFileBytes(compileGolden(song).record), readBytes(fixture("golden.nat")));
}

// Both writers take the song as well as its compiled form and write to disk, so the results are
// read back from a temporary folder before their bytes are compared.
TEST(Golden, ScoreSplitsIntoTheCheckedInAccompanimentAndMelody) {
    const vkchart::TemporaryFolder folder;
    const vkchart::MidiSong song = vkchart::loadMidi(fixture("golden.mid"));
    const vkchart::CompiledSong compiled = compileGolden(song);
    vkchart::writeAccompaniment(song, compiled, folder.file("accompaniment.mid"));
    vkchart::writeMelody(song, compiled, folder.file("melody.mid"));
    EXPECT_EQ(readBytes(folder.file("accompaniment.mid")), readBytes(fixture("golden.accompaniment.mid")));
    EXPECT_EQ(readBytes(folder.file("melody.mid")), readBytes(fixture("golden.melody.mid")));
}

// Every note of the score is in exactly one of the two files, moved by the same amount, so the music and
// the keys the player hits stay together.
TEST(Golden, AccompanimentAndMelodyTogetherAreTheScoreMovedByOneAmount) {
    const vkchart::TemporaryFolder folder;
    const vkchart::MidiSong song = vkchart::loadMidi(fixture("golden.mid"));
    const vkchart::CompiledSong compiled = compileGolden(song);
    vkchart::writeAccompaniment(song, compiled, folder.file("accompaniment.mid"));
    vkchart::writeMelody(song, compiled, folder.file("melody.mid"));
    // Flattens the tracks into one sorted list, so it does not matter which track a note ended up
    // in. The shift moves the onset alone; the release is left as read.
    auto notes = [](const vkchart::MidiSong& s, int shift) {
        std::vector<std::tuple<int, int, int>> all; // onset, key, release
        for (const auto& t : s.tracks)
            for (const auto& n : t.notes)
                all.emplace_back(n.on + shift, n.key, n.off);
        std::sort(all.begin(), all.end());
        return all;
    };
    auto together = notes(vkchart::loadMidi(folder.file("accompaniment.mid")), 0);
    const auto melody = notes(vkchart::loadMidi(folder.file("melody.mid")), 0);
    // Two sorted lists joined end to end are not sorted, hence the second sort. Duplicates are
    // kept, so a note written to both files, or to neither, makes the comparison fail.
    together.insert(together.end(), melody.begin(), melody.end());
    std::sort(together.begin(), together.end());
    // Onsets lose the onset delay and gain the lead-in, while releases gain only the lead-in. With
    // a lead-in of 480 and a delay of 1, a note from 1 to 240 is expected from 480 to 720. Adding
    // one constant to every release keeps the list sorted.
    auto score = notes(song, compiled.leadInPulses - vkchart::kAbc2midiOnsetDelay);
    for (auto& [on, key, off] : score)
        off += compiled.leadInPulses;
    EXPECT_EQ(together, score);
}

// The loader leaves its result in the static CRecordList, so the checks read it from there, and
// the count and pointer are asserted before the record is dereferenced.
TEST(Golden, RecordFileLoadsBackThroughTheGamesLoaderAsCompiled) {
    const vkchart::TemporaryFolder folder;
    const vkchart::CompiledSong compiled = compileGolden(vkchart::loadMidi(fixture("golden.mid")));
    tool_test::writeBytes(folder.file("golden.nat"), vkchart::recordFileBytes(compiled.record));
    vkchart::loadRecordFile(folder.file("golden.nat"), "golden");
    EXPECT_EQ(CRecordList::m_recordListName, "golden");
    ASSERT_EQ(CRecordList::__recordLst_getRecordDataCnt(), 1);
    ASSERT_NE(CRecordList::GetRecordData(), nullptr);
    const vkchart::Chart loaded = vkchart::chartFromLoaded(*CRecordList::GetRecordData());
    const vkchart::Chart& chart = compiled.record.charts.front();
    EXPECT_EQ(loaded.name, chart.name);
    EXPECT_EQ(loaded.music, chart.music);
    const auto& a = loaded.header;
    const auto& b = chart.header;
    EXPECT_EQ(std::tie(a.bpm, a.nodeMaxCnt, a.meter, a.beat, a.meterPerBeat, a.beatMaxCnt, a.line),
              std::tie(b.bpm, b.nodeMaxCnt, b.meter, b.beat, b.meterPerBeat, b.beatMaxCnt, b.line));
    // Asserted, because the loop indexes the loaded events by the compiled chart's count.
    ASSERT_EQ(loaded.events.size(), chart.events.size());
    for (std::size_t i = 0; i < chart.events.size(); ++i) {
        const auto& x = loaded.events[i];
        const auto& y = chart.events[i];
        EXPECT_EQ(std::tie(x.bar, x.tick, x.lane, x.sound, x.length, x.type),
                  std::tie(y.bar, y.tick, y.lane, y.sound, y.length, y.type))
            << "event " << i;
    }
    EXPECT_FLOAT_EQ(CRecordList::GetRecordData()->GetInfoMsPerBeat(),
                    vkchart::gameMsPerTick(b.bpm, b.meter, b.beat));
}

TEST(Golden, DumpShowsTheRecordFileAsTheGameLoadsIt) {
    const tool_test::RunResult run = tool_test::runVkchart({"dump", fixture("golden.nat")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, tool_test::readText(fixture("golden.dump")));
}

TEST(RecordWriter, RefusesWhatTheFormatCannotHold) {
    vkchart::RecordFile base;
    base.listName = "x";
    base.charts.push_back({"x", {120, 1, 4, 16, 32, 1, 5}, "x.ogg", {{0, 0, 0, 195, 0, 1}}});
    // The copies are taken once base is complete, and each then breaks one thing only. The list
    // name and the lane go to 256, one past the 255 a byte can hold; longTick changes the length
    // and leaves the tick at 0.
    vkchart::RecordFile longName = base, wideLane = base, sample = base, noCharts = base, longTick = base;
    longName.listName = std::string(256, 'a');
    wideLane.charts[0].events[0].lane = 256;
    longTick.charts[0].events[0].length = 300;
    sample.charts[0].events[0].sound = 3;
    noCharts.charts.clear();
    // The unbroken record must pass first, otherwise a flaw shared by all the copies could cause
    // the throws expected below.
    EXPECT_NO_THROW(vkchart::recordFileBytes(base));
    for (const auto* record : {&longName, &wideLane, &sample, &noCharts, &longTick})
        EXPECT_THROW(vkchart::recordFileBytes(*record), vkchart::Failure);
}

} // namespace
