// The identity's draws for persons at the edges of age: born today, children, the 14th and 18th
// birthdays; every document issued between the birth and today and valid today, and no e-mail,
// PEC or VAT number before the ages that have them.
#include "core/civil_days.h"
#include "core/document_dates.h"
#include "generator/identity.h"

#include <QTest>

namespace {

// The fixed day that the ages in the rows are counted from; moving it would make row names such as
// "18 today" wrong.
constexpr DateValue Today{2027, 1, 4};

std::int32_t days(DateValue date) {
    return DaysFromCivil(date);
}

} // namespace

class TestIdentity : public QObject {
    Q_OBJECT

private slots:
    void documents_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::newRow("born today") << 2027 << 1 << 4;
        QTest::newRow("born yesterday") << 2027 << 1 << 3;
        QTest::newRow("two years old") << 2024 << 12 << 1;
        QTest::newRow("14 today") << 2013 << 1 << 4;
        // Born one day later than the row before, so still 13 on Today: the border is tested from
        // both sides.
        QTest::newRow("14 tomorrow") << 2013 << 1 << 5;
        QTest::newRow("18 today") << 2009 << 1 << 4;
        QTest::newRow("18 tomorrow") << 2009 << 1 << 5;
        // 2027 has no 29 February, so this birthday has no date of its own in the year of Today.
        QTest::newRow("born 29 February") << 1988 << 2 << 29;
        QTest::newRow("born 1900") << 1900 << 6 << 15;
    }
    void documents() {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        const DateValue birth{year, month, day};
        const int age = ageOn(birth, Today);
        const IdentityMaker maker(7, 0, Today);
        Identity identity;
        // Counted over all numbers, since whether one person has a passport or a VAT number
        // depends on the draw.
        int passports = 0, vats = 0, mails = 0;
        // The same Identity is filled again each time, so whatever one number leaves in it must
        // not show up in the next.
        for (std::uint64_t number = 0; number < 2000; ++number) {
            maker.make(number, {"anna", "rossi", birth, "058091"}, identity);
            QVERIFY(days(identity.idCardIssued) >= days(birth));
            QVERIFY(days(identity.idCardIssued) <= days(Today));
            QVERIFY(days(identity.idCardExpires) >= days(Today));
            // The expiry is worked out again from the birth and the drawn day of issue, so both
            // dates must agree with the rule in identityCardExpiry.
            QCOMPARE(days(identity.idCardExpires),
                     days(identityCardExpiry(birth, identity.idCardIssued)));
            if (identity.hasPassport) {
                ++passports;
                QVERIFY(days(identity.passportIssued) >= days(birth));
                QVERIFY(days(identity.passportIssued) <= days(Today));
                QVERIFY(days(identity.passportExpires) >= days(Today));
            }
            vats += identity.hasVat ? 1 : 0;
            mails += identity.email.empty() ? 0 : 1;
            // Says nothing about adults: from 18 on a PEC may be there or not.
            QVERIFY(age >= 18 || identity.pec.empty());
        }
        // Without at least one passport the checks inside the branch above would never have run.
        QVERIFY(passports > 0);
        // Compares two truths: some of the 2000 have a VAT number exactly when the person is of
        // age.
        QCOMPARE(vats > 0, age >= 18);
        // An e-mail is no matter of chance: from 14 on all 2000 have one, below that none.
        QCOMPARE(mails, age >= 14 ? 2000 : 0);
    }

    // The residence's province is the VAT office; a residence without facts gives none.
    void vatOffice() {
        const IdentityMaker maker(11, 0, Today);
        Identity identity;
        int milano = 0, monza = 0;
        for (std::uint64_t number = 0; number < 3000; ++number) {
            maker.make(number, {"anna", "rossi", {1970, 1, 1}, "015146"}, identity);
            if (identity.hasVat) {
                // The office is the three characters from index 7 on, after the first seven.
                QCOMPARE(std::string(identity.vat.data() + 7, 3), std::string("015"));
                ++milano;
            }
            // This residence code starts with 108 and still expects office 015, so the office
            // cannot simply be copied from the code's first three digits.
            maker.make(number, {"anna", "rossi", {1970, 1, 1}, "108033"}, identity);
            if (identity.hasVat) {
                QCOMPARE(std::string(identity.vat.data() + 7, 3), std::string("015"));
                ++monza;
            }
            maker.make(number, {"anna", "rossi", {1970, 1, 1}, ""}, identity);
            // The identity may still hold the VAT number of the call before, so make has to set
            // hasVat back to false.
            QVERIFY(!identity.hasVat);
        }
        QVERIFY(milano > 0 && monza > 0);
    }
};

QTEST_APPLESS_MAIN(TestIdentity)
#include "test_identity.moc"
