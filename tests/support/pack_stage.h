#pragma once
// The stage of one patch run in a test: a pack folder as the launcher leaves it (patch.ini and a
// resource tree, in a path with a blank and Chinese characters), an installed suite, and a run
// context of its own pointing at both, with the language texts set. A test changes the context
// as start-up would (the run mode, the Java runtime) before it hands it to the code under test.

#include <memory>
#include <string>

#include "patch/language_res.h"
#include "patch/run_context.h"
#include "tests/support/suite_fixture.h"
#include "tests/support/temp_folder.h"

// Distinct texts for the message codes, so a test can tell the boxes apart.
inline constexpr char kTestCaption[] = "\xb2\xe2\xca\xd4 Patch";  // "测试 Patch"

class PackStage {
public:
    explicit PackStage(const std::string& descriptor, const SuiteOptions& suite = SuiteOptions());
    PackStage(const PackStage&) = delete;
    PackStage& operator=(const PackStage&) = delete;

    // The run context of the stage; the suite values are those of the stage's installation.
    RunContext& context() { return context_; }
    const RunContext& context() const { return context_; }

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
    RunContext context_;
};

// A descriptor for the installed test suite with no resource and no deletion entry, bringing
// `newVersion` ("0": a resource pack), with `more` sections after it.
std::string EmptyRunDescriptor(const std::string& newVersion, const std::string& more = "");

// The text a stage shows for message `code`: "msg<code>".
std::string StageText(int code);
