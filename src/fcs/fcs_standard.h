#pragma once
// Parameter descriptions in the terms of the FCS 3.1 and 3.2 standards.
#include <QString>

namespace lumora::fcs {

// The FCS 3.1 parameter keywords B, E, N, R, CALIBRATION, D, F, G, L, O, S, T, V.
struct TPar31 {
    QString NumberOfBits;
    QString Scale;
    QString Name;
    QString Range;
    QString Calibration;
    QString DisplayScale;
    QString Filter;
    QString AmplifierGain;
    QString ExcitantionWL;
    QString ExiitationPower;
    QString Stain;
    QString Detector;
    QString DetectorVoltage;
};

// FCS 3.2 adds the analyte, a per-parameter data type, the detector type, feature, tag and type.
struct TPar32 {
    TPar31 par31;
    QString Analyte;
    char DataType = 0;
    QString Detector;
    QString Feature;
    QString Tag;
    QString pType;
};

} // namespace lumora::fcs
