// Typed keyword accessors and the completion of the date and time keywords.
#include "common/date_time.h"
#include "common/text_helpers.h"
#include "fcs/fcs_date_keywords.h"
#include "fcs/fcs_text.h"
#include "fcs/fcs_text_keywords.h"
#include "gtest_qt.h"
#include "support/locale_guard.h"

#include <QLocale>
#include <gtest/gtest.h>

using lumora::common::EncodeDate;
using lumora::common::EncodeTime;
using lumora::common::TDateTime;
using lumora::fcs::TText;

using lumora::support::LocaleGuard;

TEST(FcsKeywords, IntegerPropertiesTrimExceptPar) {
    TText t;
    t.Add("$PAR", " 5");
    t.Add("$TOT", " 5");
    t.Add("$ABRT", "x");
    // The same text " 5" reads as 0 under $PAR but as 5 under $TOT: only $PAR is parsed without
    // trimming the blank. An unreadable value ("x") and an absent key ($LOST) both give 0.
    EXPECT_EQ(Get_PAR(t), 0);
    EXPECT_EQ(Get_TOT(t), 5);
    EXPECT_EQ(Get_ABRT(t), 0);
    EXPECT_EQ(Get_LOST(t), 0);
    Set_PAR(t, 12);
    EXPECT_EQ(t.GetValue("$PAR"), "12");
    EXPECT_EQ(Get_PAR(t), 12);
    // 123456789012 is past the 32-bit range, so the setter and the getter must carry 64-bit values
    // without loss.
    Set_ENDDATA(t, 123456789012LL);
    EXPECT_EQ(t.GetValue("$ENDDATA"), "123456789012");
    EXPECT_EQ(Get_ENDDATA(t), 123456789012LL);
}

TEST(FcsKeywords, FloatsAreInvariantWhateverTheLocale) {
    // The German locale uses a comma as its decimal separator. The setters still write a point,
    // and the getters refuse "1,5", which reads as 0.
    LocaleGuard german(QLocale(QLocale::German, QLocale::Germany));
    TText t;
    Set_TIMESTEP(t, 0.01);
    EXPECT_EQ(t.GetValue("$TIMESTEP"), "0.01");
    EXPECT_DOUBLE_EQ(Get_TIMESTEP(t), 0.01);
    t.Add("$VOL", "1,5");
    EXPECT_EQ(Get_VOL(t), 0.0);
    // Parameter accessors take a zero-based index: parameter 1 is the keyword $P2V.
    Set_PnV(t, 1, 450.5);
    EXPECT_EQ(t.GetValue("$P2V"), "450.5");
    EXPECT_EQ(Get_PnV(t, 1), 450.5);
}

TEST(FcsKeywords, DateTimePairsFallBackOnEachOther) {
    TText t;
    t.Add("$BEGINDATETIME", "2026-03-05T10:00:00");
    // With no $BTIM, the getter returns the $BEGINDATETIME text as it stands.
    EXPECT_EQ(Get_BTIM(t), "2026-03-05T10:00:00");
    Set_BTIM(t, "10:00:00");
    // Once $BTIM exists it wins for Get_BTIM, while Get_BEGINDATETIME keeps its own value. The end
    // pair falls back the same way, from $ENDDATETIME to $ETIM.
    EXPECT_EQ(Get_BTIM(t), "10:00:00");
    EXPECT_EQ(Get_BEGINDATETIME(t), "2026-03-05T10:00:00");
    Set_ETIM(t, "11:00:00");
    EXPECT_EQ(Get_ENDDATETIME(t), "11:00:00");
}

TEST(FcsKeywords, StringPropertiesAndParameterAccessors) {
    TText t;
    t.Add("SINGLESTAIN", "PE");
    t.Add("$SINGLESTAIN", "other");
    // The value under SINGLESTAIN is returned, not the one under $SINGLESTAIN.
    EXPECT_EQ(Get_SINGLESTAIN(t), "PE");
    Set_FIL(t, "Well_A1");
    Set_WELLID(t, "A1");
    EXPECT_EQ(t.GetValue("$FIL"), "Well_A1");
    EXPECT_EQ(Get_WELLID(t), "A1");
    t.Add("$P1R", "262144");
    t.Add("$P1B", "32 ");
    EXPECT_EQ(Get_PnR(t, 0), "262144");
    // Index 0 reads $P1R and $P1B, and the trailing blank of "32 " is trimmed. An absent $P3G
    // reads as 0.
    EXPECT_EQ(Get_PnB(t, 0), 32);
    Set_PnN(t, 2, "FSC-A");
    Set_PnDATATYPE(t, 2, "F");
    EXPECT_EQ(t.GetValue("$P3N"), "FSC-A");
    EXPECT_EQ(t.GetValue("$P3DATATYPE"), "F");
    EXPECT_EQ(Get_PnG(t, 2), 0.0);
}

TEST(FcsKeywords, Parsers) {
    TDateTime v = 0;
    QString zone;
    // Blanks around the text are accepted, and the zone comes back as written (Z, -0500, +02). The
    // half second is not part of the value, which equals 10:00:00 exactly.
    EXPECT_TRUE(lumora::fcs::ParseIsoDateTime(" 2026-03-05T10:00:00.5Z ", v, zone));
    EXPECT_EQ(zone, "Z");
    EXPECT_DOUBLE_EQ(v, EncodeDate(2026, 3, 5) + EncodeTime(10, 0, 0, 0));
    EXPECT_TRUE(lumora::fcs::ParseIsoDateTime("2026-03-05T10:00:00-0500", v, zone));
    EXPECT_EQ(zone, "-0500");
    EXPECT_TRUE(lumora::fcs::ParseIsoDateTime("2026-03-05T10:00:00+02", v, zone));
    EXPECT_EQ(zone, "+02");
    // An impossible day and a blank in place of the T are both refused.
    EXPECT_FALSE(lumora::fcs::ParseIsoDateTime("2026-02-30T10:00:00", v, zone));
    EXPECT_FALSE(lumora::fcs::ParseIsoDateTime("2026-03-05 10:00:00", v, zone));

    // Two-digit years of 70 and above fall in the 1900s, and those of 69 and below in the 2000s.
    // Month names match in any case, but a German abbreviation and 31-Feb are refused.
    EXPECT_TRUE(lumora::fcs::ParseFcsDate("05-MAR-26", v));
    EXPECT_EQ(v, EncodeDate(2026, 3, 5));
    EXPECT_TRUE(lumora::fcs::ParseFcsDate("5-mar-70", v));
    EXPECT_EQ(v, EncodeDate(1970, 3, 5));
    EXPECT_TRUE(lumora::fcs::ParseFcsDate("05-Mar-69", v));
    EXPECT_EQ(v, EncodeDate(2069, 3, 5));
    EXPECT_FALSE(lumora::fcs::ParseFcsDate("05-Mrz-2026", v));
    EXPECT_FALSE(lumora::fcs::ParseFcsDate("31-Feb-2026", v));

    // A fraction of seconds is dropped, and a fourth colon field is accepted. Hour 24, only two
    // fields, or a blank inside any field all fail.
    EXPECT_TRUE(lumora::fcs::ParseFcsTime("9:05:07.25", v));
    EXPECT_DOUBLE_EQ(v, EncodeTime(9, 5, 7, 0));
    EXPECT_TRUE(lumora::fcs::ParseFcsTime("23:59:59:12", v));
    EXPECT_FALSE(lumora::fcs::ParseFcsTime("24:00:00", v));
    EXPECT_FALSE(lumora::fcs::ParseFcsTime("10:00", v));
    for (const char* blanked : {"9 :05:07", "9:05 :07", "9:0 5:07", "9:05:07 .25"})
        EXPECT_FALSE(lumora::fcs::ParseFcsTime(blanked, v)) << blanked;
    for (const char* blanked : {"05 -Mar-2026", "05-Mar -2026", "05-Mar-20 26"})
        EXPECT_FALSE(lumora::fcs::ParseFcsDate(blanked, v)) << blanked;

    QString date, time;
    // Formatting writes the month in mixed case with a four-digit year, unlike the upper-case
    // two-digit input read above.
    lumora::fcs::FormatFcsDateTime(EncodeDate(2026, 3, 5) + EncodeTime(14, 3, 59, 0), date, time);
    EXPECT_EQ(date, "05-Mar-2026");
    EXPECT_EQ(time, "14:03:59");
}

TEST(FcsKeywords, CompleteDateTimeAcrossMidnight) {
    TText t;
    t.Add("$DATE", "05-MAR-26");
    t.Add("$BTIM", "10:00:00");
    t.Add("$ETIM", "01:30:00");
    // $DATE is readable, so the 2000-01-01 fallback is not used. An $ETIM earlier than $BTIM puts
    // the end on the next day.
    CompleteDateTime(t, EncodeDate(2000, 1, 1));
    EXPECT_EQ(t.GetValue("$BEGINDATETIME"), "2026-03-05T10:00:00");
    EXPECT_EQ(t.GetValue("$ENDDATETIME"), "2026-03-06T01:30:00");
    EXPECT_EQ(t.GetValue("$DATE"), "05-MAR-26"); // never overwritten
}

TEST(FcsKeywords, CompleteDateTimeFromTheFallbackAlone) {
    const TDateTime fallback = EncodeDate(2026, 7, 1) + EncodeTime(8, 15, 30, 0);
    TText t;
    // With an empty TEXT, every date and time keyword comes from the fallback. The ISO stamps are
    // compared with FormatIso8601(fallback, 2) itself, so only their leading seconds are checked
    // literally.
    CompleteDateTime(t, fallback);
    const QString stamp = lumora::common::FormatIso8601(fallback, 2);
    EXPECT_TRUE(stamp.startsWith("2026-07-01T08:15:30")) << stamp.toStdString();
    EXPECT_EQ(t.GetValue("$BEGINDATETIME"), stamp);
    EXPECT_EQ(t.GetValue("$ENDDATETIME"), stamp);
    EXPECT_EQ(t.GetValue("$DATE"), "01-Jul-2026");
    EXPECT_EQ(t.GetValue("$BTIM"), "08:15:30");
    EXPECT_EQ(t.GetValue("$ETIM"), "08:15:30");
}

TEST(FcsKeywords, CompleteDateTimeKeepsTheBeginZone) {
    TText t;
    t.Add("$BEGINDATETIME", "2026-03-05T10:00:00.5Z");
    // The derived end stamp drops the begin stamp's fraction but keeps its zone Z. $DATE, $BTIM
    // and $ETIM are all derived from the begin stamp.
    CompleteDateTime(t, EncodeDate(2000, 1, 1));
    EXPECT_EQ(t.GetValue("$BEGINDATETIME"), "2026-03-05T10:00:00.5Z");
    EXPECT_EQ(t.GetValue("$ENDDATETIME"), "2026-03-05T10:00:00Z");
    EXPECT_EQ(t.GetValue("$DATE"), "05-Mar-2026");
    EXPECT_EQ(t.GetValue("$BTIM"), "10:00:00");
    EXPECT_EQ(t.GetValue("$ETIM"), "10:00:00");
}

TEST(FcsKeywords, CompleteDateTimeWithOnlyATime) {
    TText t;
    t.Add("$BTIM", "06:00:00");
    t.Add("$DATE", "garbage");
    CompleteDateTime(t, EncodeDate(2026, 1, 2) + EncodeTime(20, 0, 0, 0));
    // The day of the fallback, the time as found; the unreadable date stays as it was.
    EXPECT_EQ(t.GetValue("$BEGINDATETIME"), "2026-01-02T06:00:00");
    EXPECT_EQ(t.GetValue("$DATE"), "garbage");
}
