// Writes generated pictures under the asset root as <resource>.svg and keeps
// the list of what was written.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "svg.h"

namespace art {

class output {
public:
    explicit output(std::filesystem::path root) : root_(std::move(root)) {}

    // resource is the game's path without extension, e.g. "lowmap/1".
    void write(const std::string& resource, const document& doc);

    const std::vector<std::string>& written() const { return written_; }
    const std::vector<std::string>& errors() const { return errors_; }

private:
    std::filesystem::path root_;
    std::vector<std::string> written_;
    std::vector<std::string> errors_;
};

}  // namespace art
