/*
 * Checks how TQZFilter splits a channel label into channel name, laser text and wavelengths,
 * centre, width text and two half widths. The cases cover a laser pair, long and short pass,
 * lower-case units and a label it cannot read.
 */
#include "gtest_qt.h"
#include "spectra/instruments/channel_name.h"

#include <gtest/gtest.h>

using namespace lumora::spectra;

TEST(ChannelName, Forms) {
    struct Case {
        const char* name;
        const char* chName;
        const char* laserStr;
        float laser, laser2, center;
        const char* width;
        float left, right;
    };
    // An even width splits equally. Here a long pass reaches 900 and a short pass 350, so 530/LP
    // gives 370 on the right and 450/SP gives 100 on the left.
    const Case cases[] = {
        {"FL3 561nm 610/20", "FL3", "561", 561, 0, 610, "20", 10, 10},
        {"FL10 405-488nm 525/50", "FL10", "405 - 488", 405, 488, 525, "50", 25, 25},
        {"488nm 530/LP", "", "488", 488, 0, 530, "LP", 0, 370},
        {"405nm 450/SP", "", "405", 405, 0, 450, "SP", 100, 0},
        {"fl2 488NM 530/lp", "fl2", "488", 488, 0, 530, "lp", 0, 370},
        {"Blue-A", "", "", 0, 0, 0, "", 0, 0},
        {"V1 (405nm) 428/15 detector", "", "405", 405, 0, 428, "15", 7.5f, 7.5f},
    };
    for (const Case& c : cases) {
        const TQZFilter f(QString::fromLatin1(c.name));
        EXPECT_EQ(f.ChName, c.chName) << c.name;
        EXPECT_EQ(f.LaserStr, c.laserStr) << c.name;
        EXPECT_EQ(f.Laser, c.laser) << c.name;
        EXPECT_EQ(f.Laser2, c.laser2) << c.name;
        EXPECT_EQ(f.Center, c.center) << c.name;
        EXPECT_EQ(f.Width, c.width) << c.name;
        EXPECT_EQ(f.WidthLeft, c.left) << c.name;
        EXPECT_EQ(f.WidthRight, c.right) << c.name;
    }
}
