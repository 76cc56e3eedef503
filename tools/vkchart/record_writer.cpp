// Writing a record file field by field; every one-byte field is range-checked before it is written,
// because the loader would read a wrapped value back without complaint.
#include "record_writer.h"

#include "failure.h"

#include <string>

namespace vkchart {

namespace {

// A text is one length byte and that many bytes; a count is one byte.
constexpr std::size_t kMaxTextBytes = 255;
constexpr std::size_t kMaxCharts = 255;

// Collects the record's bytes in call order. Nothing marks where a field begins, so the sequence
// of calls is the file layout.
class Writer {
public:
    void byte(int value, const char* what) {
        if (value < 0 || value > 255) fail("%s %d does not fit the byte a record has for it", what, value);
        bytes_.push_back(static_cast<unsigned char>(value));
    }
    void int32(int value) {
        // Going through unsigned makes the shifts well defined for negative values. The lowest
        // byte goes first: 300 becomes 2C 01 00 00, and -1 becomes FF FF FF FF.
        const auto v = static_cast<unsigned int>(value);
        for (int shift = 0; shift < 32; shift += 8)
            bytes_.push_back(static_cast<unsigned char>(v >> shift));
    }
    void text(const std::string& s, const char* what) {
        if (s.size() > kMaxTextBytes)
            fail("the %s \"%.40s...\" is %zu bytes long; a record's texts hold %zu", what, s.c_str(),
                 s.size(), kMaxTextBytes);
        // The size was held to 255 above, so the cast cannot wrap. An empty text is a single zero
        // byte.
        bytes_.push_back(static_cast<unsigned char>(s.size()));
        bytes_.insert(bytes_.end(), s.begin(), s.end());
    }
    // Moves the buffer out, so this is the last call on a Writer.
    std::vector<unsigned char> take() { return std::move(bytes_); }

private:
    std::vector<unsigned char> bytes_;
};

} // namespace

std::vector<unsigned char> recordFileBytes(const RecordFile& record) {
    if (record.charts.empty() || record.charts.size() > kMaxCharts)
        fail("a record holds 1 to %zu charts, not %zu", kMaxCharts, record.charts.size());
    Writer w;
    w.text(record.listName, "record-list name");
    w.byte(static_cast<int>(record.charts.size()), "the chart count");
    for (const Chart& c : record.charts) {
        w.text(c.name, "chart name");
        const ChartHeader& h = c.header;
        // The order of this list is the order in the file; rearranging it changes the format.
        for (int v : {h.bpm, h.nodeMaxCnt, h.meter, h.beat, h.meterPerBeat, h.beatMaxCnt, h.line})
            w.int32(v);
        w.text(c.music, "music file name");
        // With zero samples declared, the event count follows directly.
        w.byte(0, "the sample count");
        w.int32(static_cast<int>(c.events.size()));
        for (const ChartEvent& e : c.events) {
            // Codes under kFirstKeyCode would fit a byte, so byte() would let them through; they
            // are refused here because the sample count above is zero.
            if (e.sound < kFirstKeyCode)
                fail("sound code %d names a sample, and the chart has none", e.sound);
            w.int32(e.bar);
            w.byte(e.tick, "tick");
            w.byte(e.lane, "lane");
            w.byte(e.sound, "sound code");
            w.byte(e.length, "length");
            w.byte(e.type, "note type");
        }
    }
    return w.take();
}

} // namespace vkchart
