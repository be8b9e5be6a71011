#include "TestSupport.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace nimbora::test {

TTempDir::TTempDir()
{
    std::random_device rd;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("nimbora-test-" + std::to_string(rd()));
        if (std::filesystem::create_directory(candidate)) {
            FPath = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TTempDir::~TTempDir()
{
    std::error_code ec;
    // Read-only files or folders left by a test must not keep the folder alive.
    for (auto it = std::filesystem::recursive_directory_iterator(FPath, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(FPath, ec);
}

std::string TTempDir::File(const std::string& name) const
{
    return (FPath / name).string();
}

TRecordingUI::TRecordingUI()
    : FScope(*this)
{
}

TRecordingUI::~TRecordingUI() = default;

void TRecordingUI::Message(const std::string& text, TMessageKind)
{
    messages.push_back(text);
}

bool TRecordingUI::Question(const std::string& text)
{
    questions.push_back(text);
    if (answers.empty())
        return false;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}

std::optional<std::string> TRecordingUI::SaveFileName(const std::string& filter)
{
    saveFilters.push_back(filter);
    if (saveNames.empty())
        return std::nullopt;
    auto name = saveNames.front();
    saveNames.pop_front();
    return name;
}

void TRecordingUI::Progress(std::int64_t iCur, std::int64_t iTotal)
{
    progress.emplace_back(iCur, iTotal);
}

void TRecordingUI::OpenFile(const std::string& path)
{
    openedFiles.push_back(path);
}

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("cannot write " + path);
    out << bytes;
}

std::string Data2010R(const std::string& name)
{
    std::string dir = NIMBORA_DATA_2010R;
    return name.empty() ? dir + "/" : dir + "/" + name;
}

bool RunningAsRoot()
{
    return geteuid() == 0;
}

} // namespace nimbora::test
