// Paths the data layer builds from names found in data files (record lists, charts, samples, music).
// Each such name must stay one file or folder name, and the whole path must fit the path buffer.
#pragma once

#include "NeL/VTString.h"

#include <initializer_list>

class CNeLPath {
public:
    // The loaders' path buffer, terminator included: a longer path would have been cut short.
    static constexpr unsigned kPathMax = 256;

    // True for a name that can stand as one path element: not empty, not "." or "..",
    // and without '/', '\\' or a zero byte (a C text would end there and name something else).
    static bool IsFileName(const CVTString& name);

    // Fills pattern, whose only conversions are "%s", with names in order. Answers an empty string and
    // logs one line when a name is not a file name or the path would not fit kPathMax.
    static CVTString Make(const char* pattern, std::initializer_list<CVTString> names);

    // A name made printable for a log line: other bytes become '?', and a long name is cut with "...".
    static CVTString ForLog(const CVTString& name);
};
