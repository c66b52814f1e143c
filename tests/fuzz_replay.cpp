// SPDX-License-Identifier: MIT
// A plain main for a fuzz target (fuzz/): every file named on the command line, or found in a
// folder named there, goes once through LLVMFuzzerTestOneInput, in name order; an input the target
// leaves out (it returns -1, libFuzzer's way) is named as such. A broken property aborts, as it
// does under libFuzzer, so the seed corpora are replayed by every build, the plain
// and the sanitized one, without Clang or libFuzzer.
#include <dirent.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

bool readFile(const std::string &path, std::vector<uint8_t> *bytes)
{
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return false;
    bytes->clear();
    int c;
    while ((c = getc(f)) != EOF) bytes->push_back((uint8_t)c);
    bool ok = !ferror(f);
    fclose(f);
    return ok;
}

// The files to replay for one argument: the argument itself, or the regular files of the folder.
bool inputsOf(const std::string &path, std::vector<std::string> *files)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode)) {
        files->push_back(path);
        return true;
    }
    DIR *dir = opendir(path.c_str());
    if (!dir) return false;
    std::vector<std::string> names;
    while (const dirent *e = readdir(dir)) {
        std::string file = path + "/" + e->d_name;
        if (e->d_name[0] != '.' && stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            names.push_back(file);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    files->insert(files->end(), names.begin(), names.end());
    return true;
}

}   // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (!inputsOf(argv[i], &files)) {
            fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[i]);
            return 2;
        }
    }
    if (files.empty()) {
        fprintf(stderr, "%s: no input to replay\n", argv[0]);
        return 2;
    }
    std::vector<uint8_t> bytes;
    size_t leftOut = 0;
    for (const std::string &file : files) {
        if (!readFile(file, &bytes)) {
            fprintf(stderr, "%s: cannot read %s\n", argv[0], file.c_str());
            return 2;
        }
        printf("%s (%zu bytes)\n", file.c_str(), bytes.size());
        fflush(stdout);   // the last name printed is the input of an abort
        // -1: the target leaves the input out (more work than one input may ask, as it says).
        if (LLVMFuzzerTestOneInput(bytes.empty() ? nullptr : bytes.data(), bytes.size()) == -1) {
            printf("  left out by the target\n");
            ++leftOut;
        }
    }
    printf("%zu inputs replayed (%zu left out by the target), every check held\n", files.size(),
           leftOut);
    return 0;
}
