/*
 * Checks that a lumora::Error with a non-ASCII message can be caught as std::exception, with
 * what() giving the message as UTF-8.
 */
#include "common/error.h"
#include <gtest/gtest.h>

TEST(Error, CarriesItsMessageThroughStdException) {
    try {
        throw lumora::Error(QString("Stream Read Error (%1)").arg(u"é"));
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QString("Stream Read Error (é)"));
    }
}
