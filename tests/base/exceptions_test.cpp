/*
 * Checks the text exceptions carry: a 5000-character message comes back cut to 4095, and the fixed
 * out-of-memory text survives copying the exception.
 */
#include "base/exceptions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(Exception, CutsLongMessagesTo4095Characters) {
    std::string longText(5000, 'x');
    zyl::Exception e(longText.c_str());
    EXPECT_EQ(std::strlen(e.GetMessage()), 4095u);
}

TEST(Exception, MemoryExceptionCarriesItsFixedText) {
    zyl::MemoryException e;
    EXPECT_STREQ(e.GetMessage(), "There is not enough memory!");
    zyl::MemoryException copy = e;
    EXPECT_STREQ(copy.GetMessage(), "There is not enough memory!");
}
