/*
 * Builds small PDFs, encrypts them with the qpdf command or gives them a handwritten /Encrypt
 * dictionary, and checks how the reader opens or refuses them. Fixture bytes go through
 * encrypted(), which writes them to disk, runs qpdf and reads the result back. They then go to
 * infoOf() for the page summary, or through the tokenizer, objecter and extractor when strings and
 * drawn paths matter too. The files lie in one folder shared by the whole process, so case names
 * must differ between tests. qpdf must be on the shell's path.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "pdf_fixture_builder.h"
#include "rur_eridu/page_content_reader.h"
#include "rur_eridu/page_info.h"
#include "rur_eridu/pdf_objecter.h"
#include "rur_eridu/x_document.h"
#include "test_folder.h"

namespace rur_eridu {
namespace {

namespace fs = std::filesystem;

// Two pages drawing a red line each, a title string and a string in a page.
std::string plainFile() {
  pdf_fixtures::PdfFixtureBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  // Page one has no /MediaBox and inherits this one. Page two sets its own, so the two sizes tell
  // whether inheritance still works once the file is encrypted.
  b.object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 420 595] >>");
  // /PieceInfo is a plain string here, to give a page object some text whose decryption can be
  // compared.
  b.object(3, "<< /Type /Page /Parent 2 0 R /Contents 5 0 R /PieceInfo (page one) >>");
  b.object(4, "<< /Type /Page /Parent 2 0 R /Contents 5 0 R /MediaBox [0 0 595 842] >>");
  b.stream(5, "", "1 0 0 RG 10 10 m 100 100 l S");
  b.object(6, "<< /Title (Permissions only) >>");
  b.classicXref("/Size 7 /Root 1 0 R /Info 6 0 R");
  return b.bytes();
}

std::string readAll(const fs::path& path) {
  // Binary mode keeps the encrypted bytes as they are. A file that cannot be opened reads as an
  // empty string, not as an error.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The plain file encrypted by qpdf with the given arguments.
std::string encrypted(const std::string& args, const std::string& name,
                      const std::string& plain = plainFile()) {
  const fs::path& dir = test_files::processFolder();
  // Each case has files of its own, in a folder of this process.
  const fs::path in = dir / (name + "-plain.pdf"), out = dir / (name + ".pdf");
  // The temporary stream closes at the end of this statement, so the file is complete on disk
  // before qpdf opens it.
  std::ofstream(in, std::ios::binary) << plain;
  // The shell parses args as written, which is how '' in a case becomes an empty password. The
  // paths stand in single quotes, so a case name must not contain one. Without --allow-weak-crypto
  // qpdf may refuse to write RC4.
  const std::string command =
      "qpdf --allow-weak-crypto " + args + " '" + in.string() + "' '" + out.string() + "' 2>&1";
  // A failed run is recorded but does not stop the test: the caller goes on with whatever readAll
  // finds, and its own checks then fail as well.
  const int status = std::system(command.c_str());
  EXPECT_EQ(status, 0) << command;
  return readAll(out);
}

PageInfoResult infoOf(const std::string& pdf) {
  return readPageInfo(std::span(reinterpret_cast<const std::uint8_t*>(pdf.data()), pdf.size()));
}

// One qpdf run: name labels failures and is the stem of the files written, args holds the
// encryption options.
struct Case {
  const char* name;
  const char* args;
};
// Every row has an empty user password and the owner password "owner", so the file opens without
// asking while its permissions still apply. The last row also forbids printing and changes, which
// must not keep the reader out.
const Case kEmptyPasswordCases[] = {
    {"rc4-40-r2", "--encrypt '' owner 40 --"},
    {"rc4-128-r3", "--encrypt '' owner 128 --use-aes=n --"},
    {"aes-128-r4", "--encrypt '' owner 128 --use-aes=y --"},
    {"rc4-128-r4-plain-metadata",
     "--encrypt '' owner 128 --use-aes=n --force-V4 --cleartext-metadata --"},
    {"aes-256-r5", "--encrypt '' owner 256 --force-R5 --"},
    {"aes-256-r6", "--encrypt '' owner 256 --print=none --modify=none --"},
};

// Each row runs in two layouts, and each file is read twice: by readPageInfo, then by the full
// extraction.
TEST(StandardSecurity, EmptyUserPasswordOpensEveryMethodAndRevision) {
  for (const Case& c : kEmptyPasswordCases) {
    // Object streams put the pages inside encrypted streams.
    for (const char* layout : {"--object-streams=disable", "--object-streams=generate"}) {
      // "--object-streams=" is 17 characters long, so layout[17] is the first letter of the value:
      // 'd' for disable, 'g' for generate. The suffix keeps the second layout from overwriting the
      // files of the first.
      const std::string name = std::string(c.name) + (layout[17] == 'g' ? "-objstm" : "");
      const std::string pdf = encrypted(std::string(layout) + " " + c.args, name);

      const PageInfoResult info = infoOf(pdf);
      EXPECT_TRUE(info.ok()) << name << ": " << info.message;
      // Gives up on this file only. The ASSERT checks below end the whole test, since what follows
      // them would index or dereference what is not there.
      if (!info.ok()) continue;
      EXPECT_TRUE(info.permissionsOnly) << name;
      // The message after << is evaluated only when the check fails, so front() is never called on
      // an empty list.
      EXPECT_TRUE(info.warnings.empty()) << name << ": " << info.warnings.front();
      ASSERT_EQ(info.pages.size(), 2u) << name;
      EXPECT_EQ(info.pages[0].media, (PageBox{0, 0, 420, 595})) << name;
      EXPECT_EQ(info.pages[1].media, (PageBox{0, 0, 595, 842})) << name;

      // Tokenizer, objecter and extractor are each built on the one before, so they are declared
      // in this order and destroyed in reverse.
      Byter bytes(reinterpret_cast<const std::uint8_t*>(pdf.data()), pdf.size());
      PDFTokenizer tokenizer(bytes);
      ReaderOptions options;
      options.sink = ReaderDiagnostics::quiet();
      PDFObjecter objecter(0, tokenizer, false, options);
      ASSERT_NE(objecter.info(), nullptr) << name;
      // This string and /PieceInfo below belong to different objects. In the older revisions the
      // key depends on the object number, so one correct string would not prove the other.
      EXPECT_EQ(objecter.info()->value().get("Title")->text(), "Permissions only") << name;
      const PageContentReader steps;
      const XDocument doc = XExtractor(objecter, &steps).extract();
      ASSERT_EQ(doc.pages.size(), 2u) << name;
      EXPECT_EQ(doc.pages[0].object->value().get("PieceInfo")->text(), "page one") << name;
      // The content stream was decrypted and drawn.
      for (const XPage& page : doc.pages) EXPECT_EQ(page.paths.size(), 1u) << name;
    }
  }
}

// infoOf has no password to offer, so "secret" cannot be met. AES-256 and RC4-128 check passwords
// in different ways, and both must end in the same status and message.
TEST(StandardSecurity, ARealPasswordIsRefusedWithoutRepairs) {
  const Case cases[] = {{"password-aes-256", "--encrypt secret owner 256 --"},
                        {"password-rc4-128", "--encrypt secret owner 128 --use-aes=n --"}};
  for (const Case& c : cases) {
    const PageInfoResult info = infoOf(encrypted(c.args, c.name));
    EXPECT_EQ(info.status, PageInfoStatus::encrypted) << c.name;
    EXPECT_EQ(info.message, "the file needs a password") << c.name;
    EXPECT_FALSE(info.permissionsOnly);
    EXPECT_TRUE(info.warnings.empty()) << "\"File is encrypted\" is no repair";
  }
}

// The /Encrypt dictionary's hex string under `key` (as qpdf writes it) kept
// to its first `keep` bytes, or left out with its key when `keep` is
// negative. Blanks take the place of what goes, so the offsets hold.
std::string withEncryptString(std::string pdf, const std::string& key, int keep) {
  // The blank and "<" after the key keep "/U" from matching /UE and "/O" from matching /OE. If the
  // key is not found, end becomes npos too, and the check below catches both.
  const std::size_t start = pdf.find(key + " <");
  const std::size_t end = pdf.find('>', start);
  if (start == std::string::npos || end == std::string::npos) {
    ADD_FAILURE() << "no " << key;
    return pdf;
  }
  // For "/U" and keep 16, from is start + 2 + 2 + 32: past the key, past " <" and past two hex
  // digits for each byte kept. The closing ">" stays, and blanks inside a hex string do not count.
  // keep must not exceed the string's length, or to - from would wrap around.
  const std::size_t from = keep < 0 ? start : start + key.size() + 2 + 2 * std::size_t(keep);
  const std::size_t to = keep < 0 ? end + 1 : end;
  pdf.replace(from, to - from, to - from, ' ');
  return pdf;
}

// The limits are tested from both sides: 16 bytes of /U are enough at revisions 3 and 4, but 15
// are too few at revision 4 and 16 too few at revision 2.
TEST(StandardSecurity, OnlyTheBytesARevisionReadsAreAskedFor) {
  struct ShortCase {
    const char* name;
    const char* args;
    const char* key;
    int keep;  // bytes kept; -1 leaves the entry out
    PageInfoStatus status;
  } cases[] = {
      // Revisions 3 and 4 compare the first 16 bytes of /U.
      {"aes-128-r4-u16", "--encrypt '' owner 128 --use-aes=y --", "/U", 16, PageInfoStatus::ok},
      {"rc4-128-r3-u16", "--encrypt '' owner 128 --use-aes=n --", "/U", 16, PageInfoStatus::ok},
      {"password-aes-128-u16", "--encrypt secret owner 128 --use-aes=y --", "/U", 16,
       PageInfoStatus::encrypted},
      // The user password of revisions 5 and 6 does without /O.
      {"aes-256-r5-no-o", "--encrypt '' owner 256 --force-R5 --", "/O", -1, PageInfoStatus::ok},
      {"aes-256-r6-no-o", "--encrypt '' owner 256 --", "/O", -1, PageInfoStatus::ok},
      // Too short for what the revision reads: a broken /Encrypt.
      {"rc4-40-r2-u16", "--encrypt '' owner 40 --", "/U", 16, PageInfoStatus::encrypted},
      {"aes-128-r4-u15", "--encrypt '' owner 128 --use-aes=y --", "/U", 15,
       PageInfoStatus::encrypted},
      {"aes-128-r4-o16", "--encrypt '' owner 128 --use-aes=y --", "/O", 16,
       PageInfoStatus::encrypted},
      {"aes-256-r6-u32", "--encrypt '' owner 256 --", "/U", 32, PageInfoStatus::encrypted},
  };
  for (const ShortCase& c : cases) {
    const PageInfoResult info = infoOf(withEncryptString(encrypted(c.args, c.name), c.key, c.keep));
    EXPECT_EQ(info.status, c.status) << c.name << ": " << info.message;
    // What a refused row must report depends on its name: one starting with "password" must ask
    // for a password, any other must report an unsupported scheme. Keep to this when adding rows.
    if (c.status == PageInfoStatus::ok) {
      EXPECT_EQ(info.pages.size(), 2u) << c.name;
      EXPECT_TRUE(info.warnings.empty()) << c.name << ": " << info.warnings.front();
    } else if (std::string(c.name).starts_with("password")) {
      EXPECT_EQ(info.message, "the file needs a password") << c.name;
    } else {
      // No password could mend a shortened entry, so the reason must not be that one is needed.
      EXPECT_EQ(info.encryption, EncryptionReason::unsupportedScheme) << c.name;
    }
  }
}

TEST(StandardSecurity, AStreamsOwnCryptFilterFromTheFileIsApplied) {
  // The content stream names the file's /StdCF as its own crypt filter,
  // written over a placeholder key of the same length after encryption.
  const std::string own = "/Filter /Crypt /DecodeParms << /Name /StdCF >>";
  // "/Placeholder /" has 14 characters and own has 46, so 32 times 'x' makes both the same length.
  const std::string placeholder = "/Placeholder /" + std::string(own.size() - 14, 'x');
  pdf_fixtures::PdfFixtureBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R >>");
  b.stream(4, placeholder, "0 G 0 0 m 5 0 l S");
  b.classicXref("/Size 5 /Root 1 0 R");
  const Case cases[] = {
      {"own-rc4-128", "--encrypt '' owner 128 --use-aes=n --force-V4 --"},
      {"own-aes-128", "--encrypt '' owner 128 --use-aes=y --"},
      {"own-aes-256", "--encrypt '' owner 256 --"},
  };
  for (const Case& c : cases) {
    // Without --compress-streams=n qpdf could add a /Filter of its own, which would clash with the
    // one written in below.
    std::string pdf = encrypted(std::string("--compress-streams=n ") + c.args, c.name, b.bytes());
    // Encryption covers strings and streams but not names, so the placeholder is still readable in
    // the finished file.
    const std::size_t at = pdf.find(placeholder);
    ASSERT_NE(at, std::string::npos) << c.name;
    pdf.replace(at, placeholder.size(), own);

    Byter bytes(reinterpret_cast<const std::uint8_t*>(pdf.data()), pdf.size());
    PDFTokenizer tokenizer(bytes);
    ReaderOptions options;
    options.sink = ReaderDiagnostics::quiet();
    PDFObjecter objecter(0, tokenizer, false, options);
    const PageContentReader steps;
    const XDocument doc = XExtractor(objecter, &steps).extract();
    ASSERT_EQ(doc.pages.size(), 1u) << c.name;
    ASSERT_EQ(doc.pages[0].paths.size(), 1u) << c.name;
    // The path only appears if the stream was decrypted correctly with the filter it names. The
    // line at y 0 is reported at 100 because y is counted from the top of a page 100 high.
    EXPECT_EQ(doc.pages[0].paths[0].toString(), "_gray(0), null, M 0.0 100.0 L 5.0 100.0")
        << c.name;
  }
}

// The dictionary is written by hand and nothing in the file is really encrypted: the handler's
// name alone must lead to the refusal.
TEST(StandardSecurity, AnUnknownHandlerIsNamed) {
  pdf_fixtures::PdfFixtureBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  b.object(4, "<< /Filter /Adobe.PubSec /V 4 /R 4 >>");
  b.classicXref("/Size 5 /Root 1 0 R /Encrypt 4 0 R /ID [<00> <00>]");
  const PageInfoResult info = infoOf(b.bytes());
  EXPECT_EQ(info.status, PageInfoStatus::encrypted);
  EXPECT_EQ(info.message, "the file is encrypted (not the standard security handler)");
}

TEST(StandardSecurity, ThePasswordReasonOnlyWhenAPasswordWouldOpenIt) {
  // trailerEncrypt goes into the trailer as it stands, so it can be a reference, a reference to an
  // object that does not exist, or a bare number.
  auto withEncrypt = [](const std::string& trailerEncrypt, const std::string& dictionary) {
    pdf_fixtures::PdfFixtureBuilder b;
    b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
    if (!dictionary.empty()) b.object(4, dictionary);
    b.classicXref("/Size 5 /Root 1 0 R /Encrypt " + trailerEncrypt + " /ID [<00> <00>]");
    return b.bytes();
  };
  auto standard = [](const std::string& entries) {
    return "<< /Filter /Standard " + entries + " >>";
  };
  // 64 hex digits are 32 bytes, the full length revision 3 expects. The dictionary is well formed
  // but does not match the empty password, so a password is what is missing. The revision 7 row
  // uses the same strings and must still be unsupported.
  const std::string o32 = "/O <" + std::string(64, '1') + "> /U <" + std::string(64, '2') + ">";
  struct ReasonCase {
    const char* name;
    std::string pdf;
    EncryptionReason reason;
  } cases[] = {
      {"a real password", encrypted("--encrypt secret owner 128 --use-aes=n --", "reason-rc4"),
       EncryptionReason::needsPassword},
      {"hashes of another password", withEncrypt("4 0 R", standard("/V 2 /R 3 /P -4 " + o32)),
       EncryptionReason::needsPassword},
      {"unknown handler", withEncrypt("4 0 R", "<< /Filter /Adobe.PubSec /V 4 /R 4 >>"),
       EncryptionReason::unsupportedScheme},
      {"revision 7", withEncrypt("4 0 R", standard("/V 5 /R 7 /P -4 " + o32)),
       EncryptionReason::unsupportedScheme},
      {"/Encrypt names nothing", withEncrypt("9 0 R", ""), EncryptionReason::unsupportedScheme},
      {"/Encrypt is a number", withEncrypt("7", ""), EncryptionReason::unsupportedScheme},
      {"/U cut short", withEncrypt("4 0 R", standard("/V 2 /R 3 /P -4 /O <00> /U <00>")),
       EncryptionReason::unsupportedScheme},
  };
  // The status is the same for every row; only the reason tells a caller whether asking for a
  // password makes sense.
  for (const ReasonCase& c : cases) {
    const PageInfoResult info = infoOf(c.pdf);
    EXPECT_EQ(info.status, PageInfoStatus::encrypted) << c.name;
    EXPECT_EQ(info.encryption, c.reason) << c.name << ": " << info.message;
  }
}

}  // namespace
}  // namespace rur_eridu
