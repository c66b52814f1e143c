// SPDX-License-Identifier: MIT
// fuzz_pose -- kvo_pose's whole command line, in this process through poseMain: the option and
// number parsing, the key names and the key replay, the pose, jog, JSON, URDF and help outputs.
//
// What is fed: the input up to its first three zero bytes in a row, split at its zero bytes, is the
// argument vector after the program's name (up to 32 arguments of any bytes, an empty input is no
// argument at all); the bytes after those three zero bytes, if any, are the standard input that
// --keys - reads. (Two empty arguments in a row are so given up: one empty argument is no
// different.) The dictionary fuzz_pose.dict holds the options, the key names and the three zero
// bytes, so the fuzzer reaches the replay and the names read from the input quickly.
//
// Checked, for every input: poseMain returns (the fuzzer reports a process that ends) with 0 or 2
// (1 is for a stream that fails, and memory streams do not); 2: nothing on out and exactly two
// lines on err, "kvo_pose: ..." and the hint, printable ASCII only and short whatever the
// arguments held; 0: nothing on err and output that ends with a line end (or none at all for
// --json --trace when no key is replayed), one JSON object per line when it is JSON; the arguments
// are left as they were; and a second call with the same arguments gives the same status and the
// same bytes (nothing of one call reaches the next).
//
// What one input may cost: kvo_pose takes up to KEY_REPEAT_MAX presses a word and any number of
// words, and a Cartesian key at the reach limit spends the solver's whole budget of passes before
// it fails, about 0.5 ms in a release build and 8 ms in this sanitized, instrumented one, twice
// here since every input runs twice: "--keys x*60514" alone would be minutes, beyond the fuzzer's
// time limit. So an input whose keys ask for more than MAX_JOGS Cartesian presses or MAX_PRESSES
// presses in all (each redraws the overlay, and --trace writes a line for it) is left out: the
// target returns -1, and libFuzzer keeps it in no corpus. The worst input taken, both limits
// reached (corpus/fuzz_pose/keys-at-both-limits), runs in a few seconds. A key sequence that
// kvo_pose refuses, and the presses after an Escape, which are only counted, cost nothing and
// are run whatever their number; the options and key words of every input are read.
#include "pose/cli.h"
#include "pose/keyseq.h"
#include "pose/options.h"
#include "viewer/keytable.h"

#include "fuzzinput.h"

#include <string.h>
#include <string>
#include <vector>

namespace {

enum { MAX_ARGS = 32, MAX_MESSAGE = 512, MAX_JOGS = 200, MAX_PRESSES = 10000 };

struct Result {
    int status;
    std::string out, err;
};

Result call(std::vector<char *> &argv, const std::string &in)
{
    Result r{0, "", ""};
    r.status = poseCapture((int)argv.size() - 1, argv.data(), in, &r.out, &r.err);
    FUZZ_CHECK(r.status != -1);   // the memory streams opened
    return r;
}

bool printable(unsigned char c)
{
    return c >= 0x20 && c < 0x7F;
}

void checkMessage(const std::string &err)
{
    FUZZ_CHECK(err.size() <= MAX_MESSAGE);
    FUZZ_CHECK(err.compare(0, 10, "kvo_pose: ") == 0);
    int lines = 0;
    for (unsigned char c : err) {
        if (c == '\n')
            ++lines;
        else
            FUZZ_CHECK(printable(c));
    }
    FUZZ_CHECK(lines == 2 && err.back() == '\n');
}

// One object per line: each line starts with '{', ends with '}' and holds no control byte (the
// strings in it are escaped).
void checkJsonLines(const std::string &out)
{
    size_t at = 0;
    while (at < out.size()) {
        const size_t nl = out.find('\n', at);
        FUZZ_CHECK(nl != std::string::npos && nl > at + 1);
        FUZZ_CHECK(out[at] == '{' && out[nl - 1] == '}');
        for (size_t i = at; i < nl; ++i) FUZZ_CHECK(printable((unsigned char)out[i]));
        at = nl + 1;
    }
}

// JSON Lines of no record are no bytes at all: --json --trace when no key is replayed (none
// given, or Escape first). Any other successful run prints something.
bool noRecordsMayBeAll(const std::vector<char *> &argv)
{
    bool json = false, trace = false;
    for (size_t i = 1; i < argv.size() && argv[i] && strcmp(argv[i], "--") != 0; ++i) {
        json = json || strcmp(argv[i], "--json") == 0;
        trace = trace || strcmp(argv[i], "--trace") == 0;
    }
    return json && trace;
}

// Whether kvo_pose, called with argv and in, would apply more presses through the viewer's rules
// than one input may ask: none when it replays no keys (no --keys, another mode first, a command
// line it refuses), else those of its key sequence up to the first Escape.
bool tooManyPresses(std::vector<char *> &argv, const std::string &in)
{
    char *messages = nullptr;
    size_t size = 0;
    FILE *err = open_memstream(&messages, &size);
    FUZZ_CHECK(err != nullptr);
    Options o = optionsDefaults;
    Args a = {(int)argv.size() - 1, argv.data(), 1, err, nullptr};
    const int parsed = optionsParse(&o, &a);
    fclose(err);
    free(messages);
    if (parsed != 0 || !o.start.keys || o.help || o.version || o.urdf) return false;
    const int fromInput = strcmp(o.start.keys, "-") == 0;
    if (fromInput && in.find('\0') != std::string::npos) return false;   // refused: a zero byte
    const char *keys = fromInput ? in.c_str() : o.start.keys;
    long long presses = 0, jogs = 0;
    int escaped = 0;
    KeyRun run;
    while (keyRunNext(&keys, &run)) {
        if (run.fault != KEY_RUN_OK) return false;          // refused before the first key
        const KeyRule rule = viewerKeyOf(&run.key)->rule;   // a name read is the table's
        escaped = escaped || rule == KEY_RULE_END;
        if (escaped) continue;
        presses += run.count;
        if (rule == KEY_RULE_JOG) jogs += run.count;   // the Cartesian keys, each press a solve
    }
    return jogs > MAX_JOGS || presses > MAX_PRESSES;
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const uint8_t kInputMark[3] = {0, 0, 0};
    const uint8_t *mark = (const uint8_t *)memmem(data, size, kInputMark, sizeof kInputMark);
    const size_t argBytes = mark ? (size_t)(mark - data) : size;
    const std::string in = mark ? std::string((const char *)mark + 3, data + size - mark - 3) : "";
    // The arguments live in one heap block of exactly their size, each ended by its zero byte.
    std::vector<char> bytes(data, data + argBytes);
    bytes.push_back('\0');
    std::vector<char *> argv{(char *)"kvo_pose"};
    if (argBytes > 0) {
        argv.push_back(bytes.data());
        for (size_t i = 0; i < argBytes && argv.size() <= MAX_ARGS; ++i)
            if (bytes[i] == '\0') argv.push_back(&bytes[i + 1]);
    }
    argv.push_back(nullptr);
    const std::vector<char> before = bytes;
    if (tooManyPresses(argv, in)) return -1;

    const Result r = call(argv, in);
    FUZZ_CHECK(r.status == 0 || r.status == 2);
    FUZZ_CHECK(bytes == before);
    if (r.status == 2) {
        FUZZ_CHECK(r.out.empty());
        checkMessage(r.err);
    } else {
        FUZZ_CHECK(r.err.empty());
        FUZZ_CHECK(r.out.empty() ? noRecordsMayBeAll(argv) : r.out.back() == '\n');
        if (!r.out.empty() && r.out[0] == '{') checkJsonLines(r.out);
    }

    const Result again = call(argv, in);
    FUZZ_CHECK(again.status == r.status && again.out == r.out && again.err == r.err);
    return 0;
}
