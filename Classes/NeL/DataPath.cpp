// Checked path building: a refused name or an overlong path gives an empty path, which no file matches.
// The caller's load then fails cleanly instead of reading a truncated path or one outside the data directory.
#include "NeL/DataPath.h"

#include "engine/base/log.h"

#include <cassert>
#include <cstring>
#include <string_view>

bool CNeLPath::IsFileName(const CVTString& name) {
    if (name.length() == 0 || name == "." || name == "..") return false;
    for (const char* p = name.data(); p != name.finish(); ++p) {
        if (*p == '/' || *p == '\\' || *p == '\0') return false;
    }
    return true;
}

CVTString CNeLPath::ForLog(const CVTString& name) {
    return CVTString(vk::forLog(std::string_view(name.data(), name.length())).c_str());
}

CVTString CNeLPath::Make(const char* pattern, std::initializer_list<CVTString> names) {
    CVTString path;
    const CVTString* name = names.begin();
    for (const char* p = pattern; *p; ++p) {
        if (p[0] != '%' || p[1] != 's') {
            path.append(p, 1);
            continue;
        }
        assert(name != names.end() && "CNeLPath::Make: fewer names than %s in the pattern");
        if (name == names.end()) return CVTString();
        if (!IsFileName(*name)) {
            vk::log("NeL: \"%s\" is not a file name, so the path %s stays empty", ForLog(*name).c_str(),
                    pattern);
            return CVTString();
        }
        path += *name++;
        ++p;
    }
    assert(name == names.end() && "CNeLPath::Make: more names than %s in the pattern");
    if (path.length() >= kPathMax) {
        vk::log("NeL: the path %s would be %u bytes, longer than %u, so it stays empty", ForLog(path).c_str(),
                path.length(), kPathMax - 1);
        return CVTString();
    }
    return path;
}
