#pragma once

#include <QLocale>

#include <gtest/gtest.h>

// Wording is fixed English: its tables run under a German default locale, which would show through
// any use of the process locale (weekday and month names, the hour's AM and PM).
class GermanLocale : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void TearDown() override { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};
