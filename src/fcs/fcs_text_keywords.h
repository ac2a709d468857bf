/*
 * Three macro families stamp out an inline getter and setter for each keyword, and each family is
 * undefined right after use, so none reaches the files that include this header. Integer keywords
 * read through KeywordInt or KeywordInt64, as the macro's Read argument says, float keywords read
 * through KeywordFloat, and text keywords go straight to GetValue. Every setter ends in
 * TText::SetValue, so a keyword already present keeps its position and a new one is added after
 * the others. Getters never change the store, and each parameter accessor builds its key with
 * ParKeyOf on every call.
 */
#pragma once
// The typed keywords of a TEXT store: a getter and a setter for each standard keyword, named
// after the keyword with "_" in place of "$" (Get_TOT, Set_TOT), reading and writing the
// keyword's text in the store. Malformed numbers read as 0; nothing here raises. Parameter
// keywords take n counted from 0 and address "$P" + (n + 1) + suffix ($P1N for n = 0).
#include "fcs/fcs_text.h"

#include <QString>
#include <cstdint>

namespace lumora::fcs {

// A keyword's value as a number; 0 when it is empty or malformed.
int32_t KeywordInt(const TText& text, const QString& key);
// Used below for the data and segment offsets ($BEGINDATA, $ENDSTEXT, ...), whose values may not
// fit in 32 bits; malformed text still reads as 0.
int64_t KeywordInt64(const TText& text, const QString& key);
// This also yields 0 on failure, so a caller that needs another default, such as a gain of 1, has
// to look at the raw text itself.
double KeywordFloat(const TText& text, const QString& key);
// Numbers written in the invariant form.
void SetKeywordInt(TText& text, const QString& key, int64_t value);
// The float is written with common::FloatToStrInvariant, the invariant form that KeywordFloat
// parses.
void SetKeywordFloat(TText& text, const QString& key, double value);
// "$P" + (n + 1) + suffix.
QString ParKeyOf(const QString& suffix, int n);

// $PAR is read untrimmed: " 5" reads as 0.
int32_t Get_PAR(const TText& text);
// Writes bare decimal digits with no blanks, so Get_PAR's untrimmed check accepts the value
// written here.
inline void Set_PAR(TText& text, int32_t value) {
    SetKeywordInt(text, QStringLiteral("$PAR"), value);
}
// Each of a begin (end) pair falls back on the other when it is empty.
QString Get_BTIM(const TText& text);
// When both keys of a pair are set, the two getters can return different texts, each preferring
// its own key; when only one key is set, both return it.
QString Get_BEGINDATETIME(const TText& text);
QString Get_ETIM(const TText& text);
QString Get_ENDDATETIME(const TText& text);
// Setters write only their own key: setting $BTIM leaves an existing $BEGINDATETIME as it was, and
// Get_BEGINDATETIME keeps returning that value.
inline void Set_BTIM(TText& text, const QString& value) {
    text.SetValue(QStringLiteral("$BTIM"), value);
}
inline void Set_BEGINDATETIME(TText& text, const QString& value) {
    text.SetValue(QStringLiteral("$BEGINDATETIME"), value);
}
inline void Set_ETIM(TText& text, const QString& value) {
    text.SetValue(QStringLiteral("$ETIM"), value);
}
inline void Set_ENDDATETIME(TText& text, const QString& value) {
    text.SetValue(QStringLiteral("$ENDDATETIME"), value);
}

// Type sets the getter's return type, and Read sets its parser: KeywordInt for int32_t keywords
// and KeywordInt64 for int64_t ones. The setter always passes through SetKeywordInt's int64_t
// parameter, so an int32_t value widens without loss. Name carries the leading underscore, so _TOT
// yields Get_TOT and Set_TOT.
#define LUMORA_FCS_INT_KEYWORD(Type, Name, Key, Read)                                              \
    inline Type Get##Name(const TText& text) {                                                     \
        return Read(text, QStringLiteral(Key));                                                    \
    }                                                                                              \
    inline void Set##Name(TText& text, Type value) {                                               \
        SetKeywordInt(text, QStringLiteral(Key), value);                                           \
    }
// Getters return 0 for an absent or malformed value.
#define LUMORA_FCS_FLOAT_KEYWORD(Name, Key)                                                        \
    inline double Get##Name(const TText& text) {                                                   \
        return KeywordFloat(text, QStringLiteral(Key));                                            \
    }                                                                                              \
    inline void Set##Name(TText& text, double value) {                                             \
        SetKeywordFloat(text, QStringLiteral(Key), value);                                         \
    }
// Values pass through untrimmed in both directions; values parsed from a file were already trimmed
// when the store was filled.
#define LUMORA_FCS_TEXT_KEYWORD(Name, Key)                                                         \
    inline QString Get##Name(const TText& text) {                                                  \
        return text.GetValue(QStringLiteral(Key));                                                 \
    }                                                                                              \
    inline void Set##Name(TText& text, const QString& value) {                                     \
        text.SetValue(QStringLiteral(Key), value);                                                 \
    }
// Keys must match exactly, since the store compares them case-sensitively. The parser upper-cases
// every "$" key, so these spellings match files written in any case, while SINGLESTAIN has no "$"
// and matches only this exact spelling.
LUMORA_FCS_INT_KEYWORD(int32_t, _TOT, "$TOT", KeywordInt)
LUMORA_FCS_INT_KEYWORD(int32_t, _ABRT, "$ABRT", KeywordInt)
LUMORA_FCS_INT_KEYWORD(int32_t, _LOST, "$LOST", KeywordInt)
LUMORA_FCS_INT_KEYWORD(int32_t, _GATE, "$GATE", KeywordInt)
LUMORA_FCS_INT_KEYWORD(int32_t, _CSMODE, "$CSMODE", KeywordInt)
LUMORA_FCS_INT_KEYWORD(int32_t, _CSVBITS, "$CSVBITS", KeywordInt)
LUMORA_FCS_INT_KEYWORD(int64_t, _NEXTDATA, "$NEXTDATA", KeywordInt64)
LUMORA_FCS_INT_KEYWORD(int64_t, _BEGINDATA, "$BEGINDATA", KeywordInt64)
LUMORA_FCS_INT_KEYWORD(int64_t, _ENDDATA, "$ENDDATA", KeywordInt64)
LUMORA_FCS_INT_KEYWORD(int64_t, _BEGINANALYSIS, "$BEGINANALYSIS", KeywordInt64)
LUMORA_FCS_INT_KEYWORD(int64_t, _ENDANALYSIS, "$ENDANALYSIS", KeywordInt64)
LUMORA_FCS_INT_KEYWORD(int64_t, _BEGINSTEXT, "$BEGINSTEXT", KeywordInt64)
LUMORA_FCS_INT_KEYWORD(int64_t, _ENDSTEXT, "$ENDSTEXT", KeywordInt64)
LUMORA_FCS_FLOAT_KEYWORD(_TIMESTEP, "$TIMESTEP")
LUMORA_FCS_FLOAT_KEYWORD(_VOL, "$VOL")
LUMORA_FCS_TEXT_KEYWORD(_SINGLESTAIN, "SINGLESTAIN")
LUMORA_FCS_TEXT_KEYWORD(_MODE, "$MODE")
LUMORA_FCS_TEXT_KEYWORD(_DATATYPE, "$DATATYPE")
LUMORA_FCS_TEXT_KEYWORD(_BYTEORD, "$BYTEORD")
LUMORA_FCS_TEXT_KEYWORD(_DATE, "$DATE")
LUMORA_FCS_TEXT_KEYWORD(_COM, "$COM")
LUMORA_FCS_TEXT_KEYWORD(_CELLS, "$CELLS")
LUMORA_FCS_TEXT_KEYWORD(_CYT, "$CYT")
LUMORA_FCS_TEXT_KEYWORD(_CYTSN, "$CYTSN")
LUMORA_FCS_TEXT_KEYWORD(_EXP, "$EXP")
LUMORA_FCS_TEXT_KEYWORD(_FIL, "$FIL")
LUMORA_FCS_TEXT_KEYWORD(_INST, "$INST")
LUMORA_FCS_TEXT_KEYWORD(_OP, "$OP")
LUMORA_FCS_TEXT_KEYWORD(_PROJ, "$PROJ")
LUMORA_FCS_TEXT_KEYWORD(_SMNO, "$SMNO")
LUMORA_FCS_TEXT_KEYWORD(_SRC, "$SRC")
LUMORA_FCS_TEXT_KEYWORD(_SYS, "$SYS")
LUMORA_FCS_TEXT_KEYWORD(_TR, "$TR")
LUMORA_FCS_TEXT_KEYWORD(_GATING, "$GATING")
LUMORA_FCS_TEXT_KEYWORD(_SPILLOVER, "$SPILLOVER")
LUMORA_FCS_TEXT_KEYWORD(_ORIGINALITY, "$ORIGINALITY")
LUMORA_FCS_TEXT_KEYWORD(_LAST_MODIFIED, "$LAST_MODIFIED")
LUMORA_FCS_TEXT_KEYWORD(_LAST_MODIFIER, "$LAST_MODIFIER")
LUMORA_FCS_TEXT_KEYWORD(_PLATEID, "$PLATEID")
LUMORA_FCS_TEXT_KEYWORD(_PLATENAME, "$PLATENAME")
LUMORA_FCS_TEXT_KEYWORD(_WELLID, "$WELLID")
LUMORA_FCS_TEXT_KEYWORD(_CARRIERID, "$CARRIERID")
LUMORA_FCS_TEXT_KEYWORD(_CARRIERTYPE, "$CARRIERTYPE")
LUMORA_FCS_TEXT_KEYWORD(_LOCATIONID, "$LOCATIONID")
LUMORA_FCS_TEXT_KEYWORD(_UNSTAINEDINFO, "$UNSTAINEDINFO")
LUMORA_FCS_TEXT_KEYWORD(_UNSTAINEDCENTERS, "$UNSTAINEDCENTERS")
LUMORA_FCS_TEXT_KEYWORD(_FLOWRATE, "$FLOWRATE")
#undef LUMORA_FCS_INT_KEYWORD
#undef LUMORA_FCS_FLOAT_KEYWORD
#undef LUMORA_FCS_TEXT_KEYWORD

// Parameter keywords "$P" + (n + 1) + suffix, n counted from 0.
#define LUMORA_FCS_PAR_INT_KEYWORD(Name, Suffix)                                                   \
    inline int32_t Get_Pn##Name(const TText& text, int n) {                                        \
        return KeywordInt(text, ParKeyOf(QStringLiteral(Suffix), n));                              \
    }                                                                                              \
    inline void Set_Pn##Name(TText& text, int n, int32_t value) {                                  \
        SetKeywordInt(text, ParKeyOf(QStringLiteral(Suffix), n), value);                           \
    }
#define LUMORA_FCS_PAR_FLOAT_KEYWORD(Name, Suffix)                                                 \
    inline double Get_Pn##Name(const TText& text, int n) {                                         \
        return KeywordFloat(text, ParKeyOf(QStringLiteral(Suffix), n));                            \
    }                                                                                              \
    inline void Set_Pn##Name(TText& text, int n, double value) {                                   \
        SetKeywordFloat(text, ParKeyOf(QStringLiteral(Suffix), n), value);                         \
    }
#define LUMORA_FCS_PAR_TEXT_KEYWORD(Name, Suffix)                                                  \
    inline QString Get_Pn##Name(const TText& text, int n) {                                        \
        return text.GetValue(ParKeyOf(QStringLiteral(Suffix), n));                                 \
    }                                                                                              \
    inline void Set_Pn##Name(TText& text, int n, const QString& value) {                           \
        text.SetValue(ParKeyOf(QStringLiteral(Suffix), n), value);                                 \
    }
LUMORA_FCS_PAR_TEXT_KEYWORD(N, "N")
LUMORA_FCS_PAR_TEXT_KEYWORD(S, "S")
LUMORA_FCS_PAR_INT_KEYWORD(B, "B")
LUMORA_FCS_PAR_TEXT_KEYWORD(R, "R")
LUMORA_FCS_PAR_TEXT_KEYWORD(E, "E")
LUMORA_FCS_PAR_TEXT_KEYWORD(F, "F")
LUMORA_FCS_PAR_TEXT_KEYWORD(L, "L")
LUMORA_FCS_PAR_TEXT_KEYWORD(O, "O")
LUMORA_FCS_PAR_TEXT_KEYWORD(P, "P")
LUMORA_FCS_PAR_TEXT_KEYWORD(T, "T")
LUMORA_FCS_PAR_FLOAT_KEYWORD(V, "V")
LUMORA_FCS_PAR_FLOAT_KEYWORD(G, "G")
LUMORA_FCS_PAR_TEXT_KEYWORD(D, "D")
LUMORA_FCS_PAR_TEXT_KEYWORD(CALIBRATION, "CALIBRATION")
LUMORA_FCS_PAR_TEXT_KEYWORD(DATATYPE, "DATATYPE")
LUMORA_FCS_PAR_TEXT_KEYWORD(FEATURE, "FEATURE")
LUMORA_FCS_PAR_TEXT_KEYWORD(ANALYTE, "ANALYTE")
LUMORA_FCS_PAR_TEXT_KEYWORD(TAG, "TAG")
#undef LUMORA_FCS_PAR_INT_KEYWORD
#undef LUMORA_FCS_PAR_FLOAT_KEYWORD
#undef LUMORA_FCS_PAR_TEXT_KEYWORD

} // namespace lumora::fcs
