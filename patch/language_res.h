#pragma once
// The texts Patch shows, in one language: message texts by code (key szN), the dialog labels
// and the caption of every box. Loaded once at start-up from patchlang.<code>.ini in the pack
// folder; read afterwards by the dialogs and the worker without locks.

#include <map>
#include <string>

struct RunContext;

class LanguageRes {
public:
    // Stores the language code; every text empty; touches no file.
    explicit LanguageRes(std::string code);
    virtual ~LanguageRes();
    LanguageRes(const LanguageRes&) = delete;
    LanguageRes& operator=(const LanguageRes&) = delete;

    // Reads the texts from the run's programFolder\patchlang.<code>.ini (section <code>) and the
    // descriptor's program_version. False, with "Language resource file: %s does not find!" in
    // the log, when the file is missing; a missing key leaves its text empty.
    bool Load(const RunContext& context);

    // The text of key sz<code>; empty for a key that is missing or not one Patch reads.
    const std::string& Text(int code) const;

    const std::string& code() const { return code_; }
    // The caption of every message box and of the confirmation dialog (text sz301); the title by
    // which a second Patch finds the first.
    const std::string& caption() const { return caption_; }
    // The descriptor's program_version, "0" when absent.
    const std::string& programVersion() const { return programVersion_; }
    // The suite's main jar below installDir.
    const std::string& jarFileName() const { return jarFileName_; }

    // Sets one text, for tests that need texts without a language file.
    void SetText(int code, std::string text);

private:
    std::string code_;
    std::map<int, std::string> texts_;
    std::string caption_;
    std::string programVersion_ = "0";
    std::string jarFileName_;
};

// The language code for the installed suite (the run's installedVersion).
std::string ChooseLanguage(const RunContext& context);
