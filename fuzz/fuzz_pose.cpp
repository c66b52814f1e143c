// SPDX-License-Identifier: MIT
// fuzz_pose -- kvo_pose's whole command line, in this process through poseMain: the option and
// number parsing, the key names and the key replay, the pose, jog, JSON, URDF and help outputs.
//
// What is fed: the input split at its zero bytes is the argument vector after the program's name
// (up to 32 arguments of any bytes, an empty input is no argument at all). The dictionary
// fuzz_pose.dict holds the options and the key names, so the fuzzer reaches the replay quickly.
//
// Checked, for every input: poseMain returns (the fuzzer reports a process that ends) with 0 or 2
// (1 is for a stream that fails, and memory streams do not); 2: nothing on out and exactly two
// lines on err, "kvo_pose: ..." and the hint, printable ASCII only and short whatever the
// arguments held; 0: nothing on err and output that ends with a line end, one JSON object per
// line when it is JSON; the arguments are left as they were; and a second call with the same
// arguments gives the same status and the same bytes (nothing of one call reaches the next).
#include "pose/cli.h"

#include "fuzzinput.h"

#include <string>
#include <vector>

namespace {

enum { MAX_ARGS = 32, MAX_MESSAGE = 512 };

struct Result {
    int status;
    std::string out, err;
};

Result call(std::vector<char *> &argv)
{
    Result r{0, "", ""};
    r.status = poseCapture((int)argv.size() - 1, argv.data(), &r.out, &r.err);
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

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The arguments live in one heap block of exactly their size, each ended by its zero byte.
    std::vector<char> bytes(data, data + size);
    bytes.push_back('\0');
    std::vector<char *> argv{(char *)"kvo_pose"};
    if (size > 0) {
        argv.push_back(bytes.data());
        for (size_t i = 0; i < size && argv.size() <= MAX_ARGS; ++i)
            if (bytes[i] == '\0') argv.push_back(&bytes[i + 1]);
    }
    argv.push_back(nullptr);
    const std::vector<char> before = bytes;

    const Result r = call(argv);
    FUZZ_CHECK(r.status == 0 || r.status == 2);
    FUZZ_CHECK(bytes == before);
    if (r.status == 2) {
        FUZZ_CHECK(r.out.empty());
        checkMessage(r.err);
    } else {
        FUZZ_CHECK(r.err.empty());
        FUZZ_CHECK(!r.out.empty() && r.out.back() == '\n');
        if (r.out[0] == '{') checkJsonLines(r.out);
    }

    const Result again = call(argv);
    FUZZ_CHECK(again.status == r.status && again.out == r.out && again.err == r.err);
    return 0;
}
