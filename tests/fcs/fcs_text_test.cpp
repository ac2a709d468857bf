// The TEXT keyword store: order and exactness of keys, the written TEXT body, parameter key
// rules and the parameter editing operations.
#include "common/error.h"
#include "fcs/fcs_text.h"
#include "gtest_qt.h"

#include <QBuffer>
#include <gtest/gtest.h>

using lumora::fcs::TText;

namespace {

// Adds each pair in list order with Add, so Keys() follows the list; literals go through fromUtf8
// so the non-ASCII text used below reaches the store as characters.
TText Store(std::initializer_list<std::pair<const char*, const char*>> pairs) {
    TText t;
    for (const auto& [k, v] : pairs)
        t.Add(QString::fromUtf8(k), QString::fromUtf8(v));
    return t;
}

} // namespace

// A store with no pairs still writes its leading delimiter: one byte, the default '/', with
// count() 0.
TEST(FcsText, EmptyStoreWritesTheDelimiterAlone) {
    TText t;
    EXPECT_EQ(t.ToBytes(), QByteArray("/"));
    EXPECT_EQ(t.Size(), 1);
    EXPECT_EQ(t.Delim, '/');
    EXPECT_EQ(t.count(), 0);
}

TEST(FcsText, WriteToDoublesTheDelimiterAndBlanksEmptyTexts) {
    TText t = Store({{"$FIL", "a/b"}, {"$COM", ""}, {"$P1N", "405nm - 450/50"}});
    // One leading delimiter, then a delimiter after each key and value; "a/b" becomes "a//b",
    // "450/50" becomes "450//50", and the empty $COM is written as one space, since an empty value
    // would leave a doubled delimiter.
    const QByteArray expected = "/$FIL/a//b/$COM/ /$P1N/405nm - 450//50/";
    EXPECT_EQ(t.ToBytes(), expected);
    EXPECT_EQ(t.Size(), expected.size());
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    t.WriteTo(buffer);
    EXPECT_EQ(buffer.data(), expected);
}

TEST(FcsText, TextIsUtf8AndSizeCountsBytes) {
    TText t = Store({{"$COM", "µm/Ä"}});
    // The expected bytes come from the UTF-8 encoding, with the slash inside the value doubled
    // just as in ASCII text.
    const QByteArray expected = QByteArray("/$COM/") + QString::fromUtf8("µm//Ä").toUtf8() + "/";
    EXPECT_EQ(t.ToBytes(), expected);
    EXPECT_EQ(t.Size(), expected.size()); // 2 bytes for each of the two non-ASCII letters
}

TEST(FcsText, WriteToAFullDeviceRaises) {
    TText t = Store({{"$FIL", "x"}});
    QBuffer buffer; // not open: every write fails
    EXPECT_THROW(t.WriteTo(buffer), lumora::Error);
}

// SetValue replaces a present key's value in place and Remove closes the gap; SetValue of an
// absent key appends it, so $P1R comes back last.
TEST(FcsText, SettingAPresentKeyKeepsItsPlace) {
    TText t = Store({{"$P1B", "16"}, {"$P1R", "1024"}, {"$P1N", "FSC"}});
    t.SetValue("$P1B", "32");
    EXPECT_EQ(t.Keys(), QStringList({"$P1B", "$P1R", "$P1N"}));
    EXPECT_EQ(t.GetValue("$P1B"), "32");
    t.Remove("$P1R");
    EXPECT_EQ(t.Keys(), QStringList({"$P1B", "$P1N"}));
    EXPECT_EQ(t.GetValue("$P1N"), "FSC");
    t.SetValue("$P1R", "1");
    EXPECT_EQ(t.Keys(), QStringList({"$P1B", "$P1N", "$P1R"}));
}

TEST(FcsText, KeysAreExactButKeyIndexIgnoresCase) {
    // KeyIndex finds "$PAR" at index 1 from "$par", but GetValue matches exactly and gives "", and
    // Add with the lower-case key makes a third pair instead of replacing.
    TText t = Store({{"$FIL", "f"}, {"$PAR", "3"}});
    EXPECT_EQ(t.KeyIndex("$par"), 1);
    EXPECT_EQ(t.GetValue("$par"), "");
    EXPECT_EQ(t.KeyIndex("$TOT"), -1);
    t.Add("$par", "x");
    EXPECT_EQ(t.count(), 3);
}

TEST(FcsText, IntValue) {
    // IntValue trims blanks, reads 64-bit values, treats a blank or absent value as 0 and throws
    // for text that is not wholly an integer, quoting the raw value in the message.
    TText t = Store({{"$TOT", " 42 "}, {"$BIG", "9000000000"}, {"$BAD", "4x"}, {"$E", "  "}});
    EXPECT_EQ(t.IntValue("$TOT"), 42);
    EXPECT_EQ(t.IntValue("$BIG"), 9000000000LL);
    EXPECT_EQ(t.IntValue("$E"), 0);
    EXPECT_EQ(t.IntValue("$MISSING"), 0);
    try {
        t.IntValue("$BAD");
        FAIL() << "no conversion error";
    } catch (const lumora::Error& e) {
        EXPECT_EQ(e.message(), "'4x' is not a valid integer value");
    }
}

TEST(FcsText, InsertAt) {
    // InsertAt takes a zero-based position; a present key is moved there with its new value, and
    // an empty value removes the key instead of inserting it.
    TText t = Store({{"A", "1"}, {"B", "2"}, {"C", "3"}});
    t.InsertAt(3, "D", "4"); // at count with a new key: appended
    EXPECT_EQ(t.Keys(), QStringList({"A", "B", "C", "D"}));
    t.InsertAt(0, "C", "30"); // an existing key moves
    EXPECT_EQ(t.Keys(), QStringList({"C", "A", "B", "D"}));
    EXPECT_EQ(t.GetValue("C"), "30");
    t.InsertAt(1, "A", ""); // an empty value removes
    EXPECT_EQ(t.Keys(), QStringList({"C", "B", "D"}));
    EXPECT_THROW(t.InsertAt(3, "B", "x"), lumora::Error); // present key: at most count - 1
    EXPECT_THROW(t.InsertAt(-1, "Z", "x"), lumora::Error);
    try {
        // With three keys, 4 lies beyond count for a new key; the message reports the rejected
        // index, and the failed calls leave the order as it was.
        t.InsertAt(4, "Z", "x");
        FAIL();
    } catch (const lumora::Error& e) {
        EXPECT_EQ(e.message(), "Index 4 out of bounds");
    }
    EXPECT_EQ(t.Keys(), QStringList({"C", "B", "D"}));
}

TEST(FcsText, FindFirstContaining) {
    // The bool argument turns on case-insensitive matching: "p2" finds "$P2N" only with true, and
    // with false "FSC" skips "fsc-a" for "FSC-H". FindFS returns the lower-case "fsc-a", the first
    // in order, and an empty pattern finds nothing.
    TText t = Store({{"$P1N", "fsc-a"}, {"$P2N", "SSC-A"}, {"$P3N", "FSC-H"}});
    EXPECT_EQ(t.FindFS(), "fsc-a");
    EXPECT_EQ(t.FindSS(), "SSC-A");
    EXPECT_EQ(t.FindFirstValueContaining("FSC", false), "FSC-H");
    EXPECT_EQ(t.FindFirstKeyContaining("p2", true), "$P2N");
    EXPECT_EQ(t.FindFirstKeyContaining("p2", false), "");
    EXPECT_EQ(t.FindFirstKeyContaining("", true), "");
}

TEST(FcsText, HasPnDataTypeKey) {
    // A match needs $P, a number of 1 or more and DATATYPE, in any case; the bare $DATATYPE,
    // number 0 and a letter in place of the number do not count.
    EXPECT_TRUE(Store({{"$P1DATATYPE", "I"}}).HasPnDataTypeKey());
    EXPECT_TRUE(Store({{"$p12datatype", "F"}}).HasPnDataTypeKey());
    EXPECT_FALSE(Store({{"$DATATYPE", "F"}}).HasPnDataTypeKey());
    EXPECT_FALSE(Store({{"$P0DATATYPE", "F"}}).HasPnDataTypeKey());
    EXPECT_FALSE(Store({{"$PXDATATYPE", "F"}}).HasPnDataTypeKey());
}

TEST(FcsText, ParKeyRule) {
    struct Case {
        const char* key;
        int number;
        const char* prefix;
        const char* suffix;
    };
    // ParKey accepts the $P, #P and bare P forms and keeps the key's own case in prefix and
    // suffix; a missing suffix, number 0, a wrong letter or a number too large return 0 with both
    // strings emptied.
    const Case cases[] = {{"$P12N", 12, "$P", "N"},
                          {"#P2Label", 2, "#P", "Label"},
                          {"P3DISPLAY", 3, "P", "DISPLAY"},
                          {"$p4s", 4, "$p", "s"},
                          {"$PAR", 0, "", ""},
                          {"$P0N", 0, "", ""},
                          {"$P5", 0, "", ""},
                          {"$X5N", 0, "", ""},
                          {"$P99999999999N", 0, "", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        QString prefix = "junk", suffix = "junk";
        EXPECT_EQ(TText::ParKey(c.key, prefix, suffix), c.number);
        EXPECT_EQ(prefix, c.prefix);
        EXPECT_EQ(suffix, c.suffix);
    }
}

TEST(FcsText, GetParNumRule) {
    // Unlike ParKey, GetParNum takes only the $P form, in any case, and needs no suffix, so $P7
    // gives 7; other forms and $PAR give -1.
    EXPECT_EQ(TText::GetParNum("$p5n"), 5);
    EXPECT_EQ(TText::GetParNum("$P7"), 7);
    EXPECT_EQ(TText::GetParNum("$P12DISPLAY"), 12);
    EXPECT_EQ(TText::GetParNum("$PAR"), -1);
    EXPECT_EQ(TText::GetParNum("P3DISPLAY"), -1);
    EXPECT_EQ(TText::GetParNum("#P3Label"), -1);
}

TEST(FcsText, ParCountFromParOrFromTheKeys) {
    // A numeric $PAR of 3 fixes the count although $P5N exists; when $PAR is 0, absent or not a
    // number, the highest numbered $PnN, 5, sets it and the missing numbers give empty names.
    TText t = Store({{"$PAR", "3"}, {"$P1N", "A"}, {"$P5N", "E"}});
    EXPECT_EQ(t.ParNameList().size(), 3);
    t.SetValue("$PAR", "0");
    EXPECT_EQ(t.ParNameList(), QStringList({"A", "", "", "", "E"}));
    t.Remove("$PAR");
    EXPECT_EQ(t.ParNameList().size(), 5);
    t.SetValue("$PAR", "many");
    EXPECT_EQ(t.ParNameList().size(), 5);
    EXPECT_TRUE(TText().ParNameList().isEmpty());
}

TEST(FcsText, ParameterNames) {
    TText t = Store({{"$PAR", "4"},
                     {"$P1N", " SSC "},
                     {"$P1S", "SSC"},
                     {"#P1Label", "na"},
                     {"$P2N", "FSC-A"},
                     {"$P2S", "CD4"},
                     {"#P2Label", "BV421"},
                     {"$P3N", "B1"},
                     {"#P3Label", "B1"},
                     {"$P4N", "TIME"}});
    // Indices here are zero-based, so 0 is $P1; the short name is the trimmed $PnN value.
    EXPECT_EQ(t.ParShortName(0), "SSC");
    // ParSomeName joins $PnN, $PnS and #PnLabel as "N / S : Label"; for parameter 0 the equal $P1S
    // and the label "na" are left out, and for 2 the label repeating the name is.
    EXPECT_EQ(t.ParSomeName(0), "SSC");
    EXPECT_EQ(t.ParSomeName(1), "FSC-A / CD4 : BV421");
    EXPECT_EQ(t.ParSomeName(2), "B1");
    EXPECT_EQ(t.ParLongName(1), "CD4");
    EXPECT_EQ(t.ParNameList({3, 1}), QStringList({"TIME", "FSC-A"}));
    // Short-name lookup ignores case and needs the whole name, and a blank query gives -1;
    // ParIndByName still matches the longer queries "FSC-A area" and "b1 x", ignoring case.
    EXPECT_EQ(t.ParIndByShortName("fsc-a"), 1);
    EXPECT_EQ(t.ParIndByShortName("  "), -1);
    EXPECT_EQ(t.ParIndByShortName("FSC"), -1);
    EXPECT_EQ(t.ParIndByName("FSC-A area"), 1);
    EXPECT_EQ(t.ParIndByName("b1 x"), 2);
    EXPECT_EQ(t.ParIndByName("nothing"), -1);
    EXPECT_EQ(t.TimeParNumber(), 4);
}

TEST(FcsText, ParOfParValueFallsBackToTheVendorForm) {
    TText t = Store({{"$P2DISPLAY", "LOG"}, {"P3DISPLAY", "LIN"}});
    // Numbers are 1-based here; without $P3DISPLAY the vendor P3DISPLAY supplies the value, and
    // with neither the result is empty.
    EXPECT_EQ(t.ParOfParValue(2, "DISPLAY"), "LOG");
    EXPECT_EQ(t.ParOfParValue(3, "DISPLAY"), "LIN");
    EXPECT_EQ(t.ParOfParValue(4, "DISPLAY"), "");
}

// Suffixes are listed once each in the order first met over the $P and vendor P forms; $p3n adds
// nothing beside N, and neither #P2Label nor $PAR contributes.
TEST(FcsText, ParOfParNamesInFirstSeenOrder) {
    TText t = Store({{"$P1N", "a"},
                     {"$P1R", "1"},
                     {"$P2N", "b"},
                     {"P2DISPLAY", "LIN"},
                     {"#P2Label", "x"},
                     {"$PAR", "2"},
                     {"$p3n", "c"},
                     {"$P4", "bare"},
                     {"$P5V2X", "v"}});
    // A bare $P4 has the empty suffix; only the text up to a second number counts.
    EXPECT_EQ(t.ParOfParNames(), QStringList({"N", "R", "DISPLAY", "", "V"}));
}

TEST(FcsText, KeysOfParameterNumberK) {
    TText t = Store({{"$P1N", "a"},
                     {"$P10N", "j"},
                     {"$p1s", "long"},
                     {"P1DISPLAY", "LOG"},
                     {"$PAR", "10"},
                     {"$P1", "bare"}});
    // Only $P keys whose number is exactly 1 count, in any case: $P10N and the vendor P1DISPLAY
    // are left out.
    EXPECT_EQ(t.GetKeysWithIndexK(1), QStringList({"$P1N", "$p1s", "$P1"}));
    // An empty run of digits counts as number 0 except for GetKeysWithIndexK.
    EXPECT_TRUE(t.GetKeysWithIndexK(0).isEmpty());
    const auto zero = t.GetKeysAndTextByIndexK(0);
    ASSERT_EQ(zero.size(), 1u);
    EXPECT_EQ(zero[0].first, "$PAR");
    EXPECT_EQ(zero[0].second, "AR");
    // Each entry carries the key, its suffix text and its value; the bare $P1 has empty text.
    const auto one = t.GetKeysTextAndValuesByIndexK(1);
    ASSERT_EQ(one.size(), 3u);
    EXPECT_EQ(one[1].Key, "$p1s");
    EXPECT_EQ(one[1].Text, "s");
    EXPECT_EQ(one[1].Value, "long");
    EXPECT_EQ(one[2].Text, "");
}

TEST(FcsText, CopyParFrom) {
    TText source = Store({{"$P2N", "B"}, {"$P2R", "1024"}, {"#P2Label", "x"}, {"$P1N", "A"}});
    TText t = Store({{"$PAR", "1"}});
    // Source index 1 ($P2 keys) becomes index 0: $P2N and $P2R are appended as $P1N and $P1R,
    // while #P2Label is not copied.
    t.CopyParFrom(source, 1, 0);
    EXPECT_EQ(t.Keys(), QStringList({"$PAR", "$P1N", "$P1R"}));
    EXPECT_EQ(t.GetValue("$P1N"), "B");
    try {
        t.CopyParFrom(t, 0, 1);
        FAIL();
    } catch (const lumora::Error& e) {
        EXPECT_EQ(e.message(), "Cannot copy Text Serment to itself");
    }
}

TEST(FcsText, KeysOfParameterNumberKFollowEveryEdit) {
    // The keys of a number are looked up through an index: every kind of edit must show.
    TText t = Store({{"$P1N", "a"}, {"$P2N", "b"}});
    EXPECT_EQ(t.GetKeysWithIndexK(2), QStringList({"$P2N"}));
    t.SetValue("$P2R", "1024");
    EXPECT_EQ(t.GetKeysWithIndexK(2), QStringList({"$P2N", "$P2R"}));
    t.Remove("$P2N");
    EXPECT_EQ(t.GetKeysWithIndexK(2), QStringList({"$P2R"}));
    t.InsertAt(0, "$P2B", "16");
    EXPECT_EQ(t.GetKeysWithIndexK(2), QStringList({"$P2B", "$P2R"}));
    // Clone copies the number index too, so later edits of t do not show in the copy.
    const std::unique_ptr<TText> copy = t.Clone();
    t.DeleteAllPars();
    EXPECT_TRUE(t.GetKeysWithIndexK(2).isEmpty());
    EXPECT_EQ(copy->GetKeysWithIndexK(2), QStringList({"$P2B", "$P2R"}));
    TText target = Store({{"$PAR", "1"}});
    target.CopyParFrom(*copy, 1, 0);
    EXPECT_EQ(target.Keys(), QStringList({"$PAR", "$P1B", "$P1R"}));
    // DeleteParam(0) drops $P1N and renumbers the $P2 keys down to 1, in the index as well.
    copy->DeleteParam(0);
    EXPECT_EQ(copy->GetKeysWithIndexK(1), QStringList({"$P1B", "$P1R"}));
    EXPECT_TRUE(copy->GetKeysWithIndexK(2).isEmpty());
    copy->Clear();
    EXPECT_TRUE(copy->GetKeysWithIndexK(1).isEmpty());
}

TEST(FcsText, AddPar) {
    TText t = Store({{"$PAR", "2"}, {"$P1N", "A"}, {"$P2N", "B"}});
    // AddPar numbers the new parameter $PAR + 1 and grows pars and par_Count_after with it;
    // pars[0].bits shows present entries are kept.
    t.par_Count_after = 2;
    t.pars.resize(2);
    t.pars[0].bits = 16;
    // B, R, N and D are appended with B 32 and R 0; false gives the linear $PnD "Linear, 0,0",
    // true gives "Logarithmic,7,1.0".
    t.AddPar("X", false);
    EXPECT_EQ(t.Keys(), QStringList({"$PAR", "$P1N", "$P2N", "$P3B", "$P3R", "$P3N", "$P3D"}));
    EXPECT_EQ(t.GetValue("$P3B"), "32");
    EXPECT_EQ(t.GetValue("$P3R"), "0");
    EXPECT_EQ(t.GetValue("$P3N"), "X");
    EXPECT_EQ(t.GetValue("$P3D"), "Linear, 0,0");
    EXPECT_EQ(t.GetValue("$PAR"), "3");
    ASSERT_EQ(t.pars.size(), 3u);
    EXPECT_EQ(t.pars[0].bits, 16);
    EXPECT_EQ(t.pars[2].bits, 0);
    t.AddPar("L", true);
    EXPECT_EQ(t.GetValue("$P4D"), "Logarithmic,7,1.0");
    EXPECT_EQ(t.par_Count_after, 4);
}

TEST(FcsText, AddTipAfterTheAnchorOrAtTheEnd) {
    TText t = Store({{"$PAR", "2"}, {"$P1N", "A"}, {"$P2N", "B"}, {"$P2R", "1"}, {"$TOT", "0"}});
    // AddTip(2) inserts N, R, B of parameter 3 straight after $P2N, ahead of $P2R, with R 1024 and
    // B 16, and raises $PAR to 3.
    t.AddTip(2);
    EXPECT_EQ(t.Keys(),
              QStringList({"$PAR", "$P1N", "$P2N", "$P3N", "$P3R", "$P3B", "$P2R", "$TOT"}));
    EXPECT_EQ(t.GetValue("$P3N"), "TIP");
    EXPECT_EQ(t.GetValue("$P3R"), "1024");
    EXPECT_EQ(t.GetValue("$P3B"), "16");
    EXPECT_EQ(t.GetValue("$PAR"), "3");

    TText lone = Store({{"$P1N", "A"}});
    lone.AddTip(1); // anchor at position 0: appended as B, R, N
    EXPECT_EQ(lone.Keys(), QStringList({"$P1N", "$P2B", "$P2R", "$P2N", "$PAR"}));
}

TEST(FcsText, DeleteAllParsKeepsOtherForms) {
    TText t = Store({{"$PAR", "3"},
                     {"$P1N", "a"},
                     {"$P3N", "c"},
                     {"P3DISPLAY", "LOG"},
                     {"#P3Label", "x"},
                     {"$P4N", "beyond"},
                     {"$FIL", "f"}});
    // Only $P-form keys numbered 1..$PAR go; $PAR itself, the vendor P3DISPLAY and #P3Label, $P4N
    // beyond $PAR and $FIL stay.
    t.DeleteAllPars();
    EXPECT_EQ(t.Keys(), QStringList({"$PAR", "P3DISPLAY", "#P3Label", "$P4N", "$FIL"}));
    EXPECT_EQ(t.GetValue("$FIL"), "f");
}

TEST(FcsText, DeleteParamRenumbersLaterParameters) {
    TText t = Store({{"$PAR", "3"},
                     {"$P1N", "a"},
                     {"$P2N", "b"},
                     {"$P2R", "2"},
                     {"$P3N", "c"},
                     {"$P3DATATYPE2", "x"},
                     {"$P3V2X", "y"},
                     {"P3DISPLAY", "LOG"}});
    t.par_Count_after = 3;
    t.pars.resize(3);
    t.pars[2].name = "c";
    // Zero-based 1 is parameter 2: its $P2 keys go, the $P3 keys become $P2 while P3DISPLAY keeps
    // its number, $PAR drops to 2, pars[1] is removed and DeletedPars records 1.
    t.DeleteParam(1);
    // A renumbered key keeps the text up to a second run of digits, not what follows it.
    EXPECT_EQ(t.Keys(), QStringList({"$PAR", "$P1N", "$P2N", "$P2DATATYPE", "$P2V", "P3DISPLAY"}));
    EXPECT_EQ(t.GetValue("$P2V"), "y");
    EXPECT_EQ(t.GetValue("$P2N"), "c");
    EXPECT_EQ(t.GetValue("$PAR"), "2");
    ASSERT_EQ(t.pars.size(), 2u);
    EXPECT_EQ(t.pars[1].name, "c");
    EXPECT_EQ(t.par_Count_after, 2);
    EXPECT_EQ(t.DeletedPars(), std::vector<int32_t>({1}));
}

TEST(FcsText, NameMaps) {
    TText t = Store({{"$P1N", "A"}, {"$P2N", "B"}, {"$P3N", "C"}});
    // The before map covers parameters 1..par_count_before and the after map 1..par_Count_after,
    // so C, parameter 3, is unknown after.
    t.par_count_before = 3;
    t.par_Count_after = 2;
    t.UpdateNameToIndBefore();
    t.UpdateNameToIndAfter();
    EXPECT_EQ(t.NameToIndBefore().size(), 3);
    // The result follows parameter order, not the order of the names asked, and names not found
    // are skipped.
    EXPECT_EQ(t.NamesToIndsBefore({"C", "A", "nope"}), std::vector<int32_t>({0, 2}));
    EXPECT_EQ(t.NamesToIndsAfter({"C", "B"}), std::vector<int32_t>({1}));

    // Two parameters named A clash; the unnamed parameter 2 does not, and both maps refuse the
    // duplicate.
    TText clash = Store({{"$P1N", "A"}, {"$P3N", "A"}});
    clash.par_count_before = 3;
    clash.par_Count_after = 3;
    try {
        clash.UpdateNameToIndBefore(); // 1 "A", 2 "", 3 "A"
        FAIL() << "no duplicate error";
    } catch (const lumora::Error& e) {
        EXPECT_EQ(e.message(), "Duplicate par name A");
    }
    EXPECT_THROW(clash.UpdateNameToIndAfter(), lumora::Error);
}

TEST(FcsText, AssignReplacesPairsMapsAndFields) {
    TText source = Store({{"$P1N", "A"}, {"$P2N", "B"}});
    source.par_count_before = 2;
    source.UpdateNameToIndBefore();
    source.DataType = 'F';
    source.timestep = 0.5;
    source.pars.resize(2);
    source.pars[1].gain = 3;
    TText t = Store({{"$X", "1"}, {"$P1N", "Z"}});
    t.par_count_before = 1;
    t.UpdateNameToIndBefore();
    // Assign replaces pairs, the name map and fields such as DataType, timestep and pars, so $X
    // and the entry for Z are gone; a null source changes nothing.
    t.Assign(&source);
    EXPECT_EQ(t.Keys(), QStringList({"$P1N", "$P2N"}));
    EXPECT_FALSE(t.NameToIndBefore().contains("Z"));
    EXPECT_EQ(t.NameToIndBefore().value("B"), 1);
    EXPECT_EQ(t.DataType, 'F');
    EXPECT_EQ(t.timestep, 0.5);
    EXPECT_EQ(t.pars[1].gain, 3);
    t.Assign(nullptr);
    EXPECT_EQ(t.count(), 2);
    const auto clone = source.Clone();
    EXPECT_EQ(clone->ToBytes(), source.ToBytes());
    clone->SetValue("$P1N", "changed");
    EXPECT_EQ(source.GetValue("$P1N"), "A");
}

TEST(FcsText, DataDoNotNeedConversion) {
    TText t;
    t.DataType = 'I';
    t.Mode = 'L';
    t.ByteOrd = {1, 2, 3, 4, 5, 6, 7, 8};
    t.pars.resize(2);
    for (auto& p : t.pars) {
        p.bits = 16;
        p.bytes = 2;
        p.mask = 1023;
    }
    // Integer data, mode L, byte order 1..8 and equal 16-bit, 2-byte parameters with one mask
    // pass, and the call stores that mask and width in Mask and BytesPerPar.
    EXPECT_TRUE(t.DataDoNotNeedConversion());
    EXPECT_EQ(t.Mask, 1023);
    EXPECT_EQ(t.BytesPerPar, 2);
    t.Mask = 0;
    t.pars[1].bits = 32;
    // One 32-bit parameter fails the check and Mask stays as it was; a permuted byte order or
    // float data fail it too.
    EXPECT_FALSE(t.DataDoNotNeedConversion());
    EXPECT_EQ(t.Mask, 0);
    t.pars[1].bits = 16;
    t.ByteOrd = {4, 3, 2, 1, 5, 6, 7, 8};
    EXPECT_FALSE(t.DataDoNotNeedConversion());
    t.ByteOrd = {1, 2, 3, 4, 5, 6, 7, 8};
    t.DataType = 'F';
    EXPECT_FALSE(t.DataDoNotNeedConversion());
}
