/*
 * Checks how workbench names are derived from a session: the typed LISP file name completed
 * against the File directory, directory and mask fields, the report target picked by the
 * destination, and the LOAD line. Each check builds a fresh Session, sets the typed input, calls
 * one derivation and compares the resulting string. Where both run, applyDestinationRules comes
 * before deriveReportFileName.
 */
#include <gtest/gtest.h>

#include "workbench/names.h"

namespace {

// Fills only the source directory, report directory and destination. Every other field keeps the
// default a plain wb::Session gives it.
wb::Session session(const char* sourceDir, const char* reportDir, const char* dest) {
    wb::Session s;
    s.cfg.sourceDirectory = sourceDir;
    s.cfg.reportDirectory = reportDir;
    s.cfg.destination = dest;
    return s;
}

TEST(Names, LispFileNameIsCompletedWithDirectoryAndExtension) {
    struct Case {
        const char* typed;
        const char* expected;
    };
    // The cases show the rules together. "d:/other/longfilename.lisp" turns its slashes into
    // backslashes, is upper-cased, and has its name cut to 8 characters and its extension to 3,
    // giving LONGFILE.LIS.
    const Case cases[] = {
        {"test", "C:\\LISP\\TEST.LSP"},
        {"test.", "C:\\LISP\\TEST."},
        {"D:\\OTHER\\X", "D:\\OTHER\\X.LSP"},
        {"D:\\OTHER\\", "C:\\LISP\\"},           // a directory alone keeps the File directory
        {"d:/other/longfilename.lisp", "D:\\OTHER\\LONGFILE.LIS"},
        {"", "C:\\LISP\\"},
    };
    for (const Case& c : cases) {
        // A new session per case keeps one derivation from seeing another's state.
        wb::Session s = session("C:\\LISP\\", "C:\\RPT\\", "SCREEN");
        s.cfg.lastFile = c.typed;
        EXPECT_EQ(wb::deriveLispFileName(s), c.expected) << c.typed;
    }
    // An invalid File directory is not put in front.
    wb::Session s = session("C:\\BAD\\", "C:\\RPT\\", "SCREEN");
    // A non-empty sourceDirError marks the File directory as unusable. The name then gets only its
    // default extension, with no directory in front.
    s.st.sourceDirError = "Invalid path.  Enter drive/directory path for source files.";
    s.cfg.lastFile = "test";
    EXPECT_EQ(wb::deriveLispFileName(s), "TEST.LSP");
}

TEST(Names, DirectoryAndMaskFieldsAreCompleted) {
    EXPECT_EQ(wb::completeDirectory("c"), "C:\\");
    EXPECT_EQ(wb::completeDirectory("C:"), "C:\\");
    EXPECT_EQ(wb::completeDirectory("c:\\lisp"), "C:\\LISP\\");
    EXPECT_EQ(wb::completeDirectory(""), "");
    EXPECT_EQ(wb::completeMask("C:\\LISP\\*.LSP"), "*.LSP");
    EXPECT_EQ(wb::completeMask("a*.lsp"), "A*.LSP");
    EXPECT_EQ(wb::completeMask(""), "*.LSP");
}

TEST(Names, DestinationRulesGiveTheReportTarget) {
    struct Case {
        const char* dest;
        const char* reportName;
        const char* port;
        const char* expected;
    };
    // BROWSER gives the .BRZ extension and SCREEN gives CON. PRINTER uses the printer port, or
    // LPT1 when the port is empty. A report name that is only a directory falls back to the LISP
    // file's name in the report directory.
    const Case cases[] = {
        {"FILE", "", "LPT1", "C:\\RPT\\A.RPT"},
        {"EDITOR", "", "LPT1", "C:\\RPT\\A.RPT"},
        {"BROWSER", "", "LPT1", "C:\\RPT\\A.BRZ"},
        {"SCREEN", "", "LPT1", "CON"},
        {"PRINTER", "", "", "LPT1"},
        {"PRINTER", "", "COM2", "COM2"},
        {"FILE", "out", "LPT1", "C:\\RPT\\OUT.RPT"},
        {"FILE", "d:\\x\\out.txt", "LPT1", "D:\\X\\OUT.TXT"},
        {"FILE", "d:\\x\\", "LPT1", "C:\\RPT\\A.RPT"},
    };
    for (const Case& c : cases) {
        wb::Session s = session("C:\\LISP\\", "C:\\RPT\\", c.dest);
        s.cfg.lastFile = "C:\\LISP\\A.LSP";
        s.cfg.printerPort = c.port;
        // The destination rules are applied before the typed report name is set, and
        // deriveReportFileName then combines the two.
        wb::applyDestinationRules(s);
        s.st.reportFileName = c.reportName;
        wb::deriveReportFileName(s);
        EXPECT_EQ(s.st.reportFile, c.expected) << c.dest << " " << c.reportName;
    }
}

TEST(Names, NoReportNameWithoutALispFileName) {
    wb::Session s = session("C:\\LISP\\", "C:\\RPT\\", "FILE");
    // A LISP file name that is only a directory has no name part. The typed report name is
    // cleared, reportFile is left as the bare report directory, and the BROWSER rules then empty
    // it.
    s.cfg.lastFile = "C:\\LISP\\";
    s.st.reportFileName = "OUT";
    wb::deriveReportFileName(s);
    EXPECT_EQ(s.st.reportFileName, "");
    EXPECT_EQ(s.st.reportFile, "C:\\RPT\\");
    s.cfg.destination = "BROWSER";
    wb::applyDestinationRules(s);
    EXPECT_EQ(s.st.reportFile, "");
}

TEST(Names, LoadLineUsesForwardSlashes) {
    // Backslashes become forward slashes inside a quoted LOAD form, with no blank before the
    // quote.
    EXPECT_EQ(wb::loadLine("C:\\LISP\\A.LSP"), "(LOAD\"C:/LISP/A.LSP\")");
}

}  // namespace
