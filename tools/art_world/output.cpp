#include "output.h"

#include <fstream>

namespace art {

void output::write(const std::string& resource, const document& doc) {
    const std::filesystem::path file = root_ / (resource + ".svg");
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // Write to a temporary name first so a failed run never leaves a
    // half-written picture that looks complete.
    const std::filesystem::path temp = file.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << doc.str();
        if (!out.flush()) {
            errors_.push_back("cannot write " + temp.string());
            return;
        }
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        errors_.push_back("cannot write " + file.string() + ": " + ec.message());
        return;
    }
    written_.push_back(resource);
}

}  // namespace art
