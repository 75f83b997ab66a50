#include "core/Privacy/SensitiveText.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>
#include <string>
#include <vector>

#include "core/Privacy/SensitiveTextClassifier.h"
#include "core/Privacy/UTF16Text.h"

namespace vx {
namespace {

std::size_t utf16Length(std::string_view text) { return UTF16Text::fromUTF8(text).size(); }

TEST(SensitiveText, FoldsLookAlikesUnitForUnit) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"pure ASCII", "sk-live key", "sk-live key"},
      {"accented letters not in the table", "caf\u00E9 cr\u00E8me", "caf\u00E9 cr\u00E8me"},
      {"Cyrillic dze and O with stroke", "\u0455ecret \u00D8K", "secret 0K"},
      {"em and en dashes", "a\u2014b\u2013c", "a-b-c"},
      {"Greek capitals and Komi de", "\u0391\u0392\u0396 \u0500\u0501", "ABZ dd"},
      {"fullwidth low line", "api\uFF3Fkey", "api_key"},
      {"an emoji stays as it is", "\U0001F600 \u0430", "\U0001F600 a"},
  };
  for (const Case& c : cases) {
    const std::string folded = SensitiveText::foldLookAlikes(c.in);
    EXPECT_EQ(folded, c.out) << c.name;
    EXPECT_EQ(utf16Length(folded), utf16Length(c.in)) << c.name;
  }
  EXPECT_EQ(SensitiveText::lookAlikeCount(), 51u);
}

TEST(SensitiveText, Luhn) {
  EXPECT_TRUE(SensitiveText::luhn("4242424242424242"));
  EXPECT_FALSE(SensitiveText::luhn("4242424242424241"));
  EXPECT_TRUE(SensitiveText::luhn("79927398713"));
  EXPECT_FALSE(SensitiveText::luhn("7992739871a"));
  EXPECT_TRUE(SensitiveText::luhn(""));
  // Arabic-Indic digits are digits too.
  EXPECT_TRUE(SensitiveText::luhn("\u0667\u0669\u0669\u0662\u0667\u0663\u0669\u0668\u0667\u0661\u0663"));
}

TEST(SensitiveText, LooksLikeValue) {
  struct Case {
    const char* value;
    bool expected;
  };
  const Case cases[] = {
      {"!!!???", false},
      {"abab", false},
      {"None", false},
      {"CHANGEME", false},
      {"${DB_PASSWORD}", false},
      {"$(cat key)", false},
      {"process.env.KEY", false},
      {"getKey()", false},
      {"keys[0]", false},
      {"config.db.password", false},
      {"v1.2beta", true},
      {"1.2.3-rc", true},
      {"Tr0ub4dor&3", true},
      {"hunter22", true},
  };
  for (const Case& c : cases) EXPECT_EQ(SensitiveText::looksLikeValue(c.value), c.expected) << c.value;
}

TEST(SensitiveText, Entropy) {
  EXPECT_EQ(SensitiveText::entropy(""), 0);
  EXPECT_EQ(SensitiveText::entropy("aaaa"), 0);
  EXPECT_DOUBLE_EQ(SensitiveText::entropy("abab"), 1);
  EXPECT_DOUBLE_EQ(SensitiveText::entropy("abcd"), 2);
  // Characters, not bytes: four distinct emoji are two bits.
  EXPECT_DOUBLE_EQ(SensitiveText::entropy("\U0001F600\U0001F601\U0001F602\U0001F603"), 2);
}

TEST(SensitiveText, LooksRandom) {
  struct Case {
    const char* name;
    std::string run;
    bool expected;
  };
  const Case cases[] = {
      {"SHA-1 digest", "da39a3ee5e6b4b0d3255bfef95601890afd80709", false},
      {"UUID", "123e4567-e89b-12d3-a456-426614174000", false},
      {"URL", "https://example.com/aB3dE5fG7hJ9kL", false},
      {"home-relative path", "~/Qw3rTy9uIoP4aSdF6gHjK", false},
      {"path of words", "usr/local/share/applications/Files", false},
      {"one case, short", "abcdefghijklmnopqrstuvwxy12", false},
      {"23 distinct mixed", "aB3cD4eF5gH6iJ7kL8mN9pQ", true},
      {"trimmed ends do not count", "==aB3cD4eF5gH6iJ7kL8==", false},
      {"path to a file with digits", "Documents/Invoices/INV-2024-0318.pdf", false},
      {"file name of random letters", "a8Kd93mZq01LxP7Tyb4W.png", false},
      {"words run together", "forinvoiceINV-2024-0318", false},
      {"dated words", "Backup_2024_03_18_Final", false},
      {"capitalised words and a version", "ReleaseNotesV2-2025-11-04", false},
      {"base64 secret with slashes", "Kp9/Xw2rTzQ8+Lm4VbN7sYc1Hd5Jf3Ga6Ue0", true},
      {"base62 secret", "4eC39HqLyjWDarjtT1zdp7dcK2", true},
  };
  for (const Case& c : cases) EXPECT_EQ(SensitiveText::looksRandom(c.run), c.expected) << c.name;
  EXPECT_GE(SensitiveText::entropy("aB3cD4eF5gH6iJ7kL8mN9pQ"), 4.5);
}

// Lines as a real screen shows them (a mail, a file list, a terminal), and as the recogniser reads
// them, words sometimes run together: none is a random-looking secret, and the random secrets
// among them still are.
TEST(SensitiveText, ScreenPhrasesAreNotRandomSecrets) {
  const SensitiveTextClassifier classifier{RedactionSettings{}};
  const char* ordinary[] = {
      "Attached: /home/mira/Documents/Invoices/INV-2024-0318.pdf (212 KB)",
      "Please find the receipt forinvoiceINV-2024-0318 attached",
      "Saved ~/Pictures/Screenshots/Screenshot_2025-03-18_14-22-31.png",
      "drwxr-xr-x  2 mira staff  4096 Mar 18 09:41 node_modules/typescript-eslint",
      "Subject: Re: QuarterlyReportDraft-2025-Q1-final-v3",
      "Build artefact vexmara-1.4.2-x86_64-linux-gnu.tar.gz uploaded",
      "Version 14.2.1 (23C71) released 2025-03-18T10:22:31Z",
      "Backup_2024_03_18_Final is ready to download",
      "commit 9fceb02d0ae598e95dc970b74767f19372d61af8",
  };
  for (const char* line : ordinary) EXPECT_TRUE(classifier.matches(line).empty()) << line;

  const auto secretOf = [&](std::string_view line) {
    const auto found = classifier.matches(line);
    return found.size() == 1 && found[0].kind == SensitiveKind::secret ? found[0].value : std::string();
  };
  EXPECT_EQ(secretOf("Cookie: sid 4eC39HqLyjWDarjtT1zdp7dcK2x"), "4eC39HqLyjWDarjtT1zdp7dcK2x");
  EXPECT_EQ(secretOf("signature Kp9/Xw2rTzQ8+Lm4VbN7sYc1Hd5Jf3Ga6Ue0 (base64)"),
            "Kp9/Xw2rTzQ8+Lm4VbN7sYc1Hd5Jf3Ga6Ue0");
}

// RFC 4231, test case 2: the fingerprint is a standard HMAC-SHA-256.
TEST(SensitiveText, HashIsAKeyedHMAC) {
  const std::array<std::uint8_t, 4> jefe = {'J', 'e', 'f', 'e'};
  const std::string expected = "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843";
  EXPECT_EQ(SensitiveText::hash("what do ya want for nothing?", jefe), expected);
  EXPECT_EQ(SensitiveText::hash("  what do ya want for nothing?\n", jefe), expected);
  EXPECT_NE(SensitiveText::hash("What do ya want for nothing?", jefe), expected);
  const std::array<std::uint8_t, 4> other = {'J', 'e', 'f', 'f'};
  EXPECT_NE(SensitiveText::hash("what do ya want for nothing?", other), expected);
  EXPECT_EQ(SensitiveText::hash("x", {}).size(), 64u);
}

// RFC 4231, test cases 6 and 7: a key longer than SHA-256's block is hashed first.
TEST(SensitiveText, HashOfAKeyLongerThanABlock) {
  const std::vector<std::uint8_t> key(131, 0xaa);
  EXPECT_EQ(SensitiveText::hash("Test Using Larger Than Block-Size Key - Hash Key First", key),
            "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
  EXPECT_EQ(SensitiveText::hash(
                "This is a test using a larger than block-size key and a larger than block-size data. "
                "The key needs to be hashed before being used by the HMAC algorithm.",
                key),
            "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2");
}

// The same fingerprints as libcrypto's own HMAC for keys around the block's size and messages
// around it, where padding and key hashing change.
TEST(SensitiveText, HashMatchesLibcryptosHMACAroundTheBlockSize) {
  for (const std::size_t keyLength : {0, 1, 32, 63, 64, 65, 200}) {
    std::vector<std::uint8_t> key(keyLength);
    for (std::size_t i = 0; i < keyLength; ++i) key[i] = static_cast<std::uint8_t>(i * 7 + 3);
    for (const std::size_t messageLength : {0, 1, 55, 56, 63, 64, 65, 119, 120, 300}) {
      std::string message(messageLength, 'a');
      for (std::size_t i = 0; i < messageLength; ++i) message[i] = static_cast<char>('a' + (i * 5) % 26);
      std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
      unsigned int length = 0;
      static constexpr std::uint8_t kNoKey = 0;
      ASSERT_NE(HMAC(EVP_sha256(), key.empty() ? &kNoKey : key.data(), static_cast<int>(key.size()),
                     reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest.data(),
                     &length),
                nullptr);
      std::string expected;
      for (unsigned int i = 0; i < length; ++i) expected += fmt::format("{:02x}", digest[i]);
      EXPECT_EQ(SensitiveText::hash(message, key), expected)
          << "key " << keyLength << ", message " << messageLength;
    }
  }
}

TEST(SensitiveText, Labels) {
  struct Case {
    const char* name;
    std::string value;
    SensitiveKind kind;
    std::string expected;
  };
  const Case cases[] = {
      {"short e-mail", "a@b", SensitiveKind::email, "a\u2022\u2022\u2022@b\u2022\u2022\u2022.b"},
      {"e-mail", " jane.doe@mail.example.com ", SensitiveKind::email,
       "j\u2022\u2022\u2022@m\u2022\u2022\u2022.com"},
      {"long ending", "x@y.company", SensitiveKind::email, "x\u2022\u2022\u2022@y\u2022\u2022\u2022.compan"},
      {"no @", "jane", SensitiveKind::email, "\u2022\u2022\u2022"},
      {"nothing before @", "@b.com", SensitiveKind::email, "\u2022\u2022\u2022"},
      {"phone", "+1 (415) 555-0134", SensitiveKind::phone, "\u2022\u2022\u2022 34"},
      {"card", "4242 4242 4242 4242", SensitiveKind::card, "\u2022\u2022\u2022\u2022 4242"},
      {"card of few digits", "12", SensitiveKind::card, "\u2022\u2022\u2022\u2022 12"},
      {"private key", "-----BEGIN RSA PRIVATE KEY-----", SensitiveKind::privateKey,
       "-----BEGIN \u2026 PRIVATE KEY-----"},
      {"name", "\u00C9lodie Martin", SensitiveKind::name, "\u00C9\u2022\u2022\u2022"},
      {"token with public start",
       "ey"
       "J"
       "abcdefghijklmnopqrstuvwx",
       SensitiveKind::token,
       "ey"
       "J"
       "\u2026uvwx"},
      {"10 characters, no start", "abcdefghij", SensitiveKind::token, "\u2022\u2022\u2022ij"},
      {"12 characters, no start", "abcdefghijkl", SensitiveKind::custom, "\u2022\u2022\u2022ijkl"},
      {"longer start wins",
       "sk-"
       "proj-abcdefghijklmnop",
       SensitiveKind::apiKey,
       "sk-"
       "proj-\u2026mnop"},
      {"secret shows nothing", "hunter2hunter2", SensitiveKind::secret, "\u2022\u2022\u2022"},
  };
  for (const Case& c : cases) EXPECT_EQ(SensitiveText::label(c.value, c.kind), c.expected) << c.name;
  EXPECT_EQ(SensitiveText::label("anything", SensitiveKind::privateKey).size(),
            SensitiveText::label("else", SensitiveKind::privateKey).size());
}

TEST(SensitiveText, PublicPrefixes) {
  const auto prefixes = SensitiveText::publicPrefixes();
  ASSERT_EQ(prefixes.size(), 31u);
  // A start that begins another comes after it.
  for (std::size_t i = 0; i < prefixes.size(); ++i)
    for (std::size_t j = i + 1; j < prefixes.size(); ++j)
      EXPECT_FALSE(prefixes[j].starts_with(prefixes[i]) && prefixes[j] != prefixes[i])
          << prefixes[i] << " before " << prefixes[j];
}

}  // namespace
}  // namespace vx
