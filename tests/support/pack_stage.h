#pragma once
// The stage of one patch run in a test: a pack folder as the launcher leaves it (patch.ini and a
// resource tree, in a path with a blank and Chinese characters) and an installed suite, with the
// run context pointing at both and the language texts set. The run context is reset when the
// stage goes.

#include <memory>
#include <string>

#include "patch/language_res.h"
#include "tests/support/suite_fixture.h"
#include "tests/support/temp_folder.h"

// Distinct texts for the message codes, so a test can tell the boxes apart.
inline constexpr char kTestCaption[] = "\xb2\xe2\xca\xd4 Patch";  // "测试 Patch"

class PackStage {
public:
    explicit PackStage(const std::string& descriptor, const SuiteOptions& suite = SuiteOptions());
    ~PackStage();
    PackStage(const PackStage&) = delete;
    PackStage& operator=(const PackStage&) = delete;

    const std::string& folder() const { return pack_.path(); }
    const std::string& installDir() const { return suite_.installDir(); }
    // `relative` below the pack's resource folder.
    std::string Resource(const std::string& relative) const { return pack_.path() + "\\resource\\" + relative; }
    // Writes a payload file below the resource folder, with the folders above it.
    bool AddResource(const std::string& relative, const std::string& bytes) const;
    // The log of the suite, as the run left it.
    std::string Log() const;

private:
    SuiteFixture suite_;
    TempFolder pack_;
    std::unique_ptr<LanguageRes> texts_;
};

// The text a stage shows for message `code`: "msg<code>".
std::string StageText(int code);
