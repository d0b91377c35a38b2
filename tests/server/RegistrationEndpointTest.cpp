#include "server/RegistrationEndpoint.h"

#include <gtest/gtest.h>

#include <string>

#include "ServerFixture.h"

namespace {

using th::server::DbRow;
using th::server::ServerCore;
using th::server::test::ServerTest;

// What the game does to an inserted value: everything but the unreserved characters as %XX.
std::string Encode(const std::string& value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : value) {
        if (isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

const std::string kPath = th::server::RegistrationEndpoint::kPath;
// "kayıtol" as the game's HTTP client sends it: the fixed text encoded as a URI.
const std::string kSignUp = kPath + "?zelpo=kay%C4%B1tol&driverName=+";
const std::string kUpdate = kPath + "?zelpo=guncelle&driverName=+";

class RegistrationEndpointTest : public ServerTest {
protected:
    void SetUp() override { StartServer(); }

    std::vector<DbRow> Rows() {
        return server->core().database().Query(
            "SELECT kind, driverName, compnayName, GuncellevelNum, GunceltruckNum, time FROM registrations "
            "ORDER BY id");
    }
};

TEST_F(RegistrationEndpointTest, RecordsSignUpsAndUpdatesWithNamesWhole) {
    const std::string driver = "Ayşe Çağrı & Oğuz = +1 #2";
    const std::string company = "Kütük İşleri A.Ş. 100% #1";
    auto res = client->Get(kSignUp + Encode(driver) + "&compnayName=" + Encode(company) +
                           "&GuncellevelNum=1&GunceltruckNum=1");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, " sign-up recorded as #1");
    res = client->Get(kUpdate + Encode(driver) + "&GuncellevelNum=6&GunceltruckNum=3");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, " update recorded as #2");

    auto rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(std::get<std::string>(rows[0][0]), "sign-up");
    EXPECT_EQ(std::get<std::string>(rows[0][1]), driver);
    EXPECT_EQ(std::get<std::string>(rows[0][2]), company);
    EXPECT_EQ(std::get<int64_t>(rows[0][3]), 1);
    EXPECT_EQ(std::get<int64_t>(rows[0][4]), 1);
    EXPECT_EQ(std::get<std::string>(rows[1][0]), "update");
    EXPECT_EQ(std::get<std::string>(rows[1][1]), driver);
    EXPECT_TRUE(std::holds_alternative<std::nullptr_t>(rows[1][2]));
    EXPECT_EQ(std::get<int64_t>(rows[1][3]), 6);
    EXPECT_EQ(std::get<int64_t>(rows[1][4]), 3);
    // UTC, ISO 8601, milliseconds: "2024-05-01T12:00:00.123Z".
    const std::string& time = std::get<std::string>(rows[0][5]);
    EXPECT_EQ(time.size(), 24u) << time;
    EXPECT_EQ(time.back(), 'Z');
}

TEST_F(RegistrationEndpointTest, KeepsSpacesThatArePartOfTheName) {
    // "+" of the wire format, then a name that itself begins with a space (sent as "%20").
    auto res = client->Get(kUpdate + "%20Ali++Veli%20&GuncellevelNum=1&GunceltruckNum=1");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(std::get<std::string>(Rows().at(0)[1]), " Ali  Veli ");
}

TEST_F(RegistrationEndpointTest, TakesTheWholeRangeOfFiguresTheGameCanSend) {
    auto res = client->Get(kUpdate + "A&GuncellevelNum=2147483648&GunceltruckNum=-2147483647");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200) << res->body;
    auto rows = Rows();
    EXPECT_EQ(std::get<int64_t>(rows.at(0)[3]), 2147483648);
    EXPECT_EQ(std::get<int64_t>(rows.at(0)[4]), -2147483647);
}

TEST_F(RegistrationEndpointTest, RefusesMalformedReportsWithTheReasonAndStoresNothing) {
    struct Case {
        std::string target;
        const char* reason;
    };
    const std::string figures = "&GuncellevelNum=1&GunceltruckNum=1";
    const Case cases[] = {
        {kPath, "missing field \"zelpo\""},
        {kPath + "?zelpo=sil&driverName=+A" + figures, "\"zelpo\" must be"},
        {kPath + "?zelpo=guncelle" + figures, "missing field \"driverName\""},
        {kSignUp + "A" + figures, "missing field \"compnayName\""},
        {kUpdate + "A&GuncellevelNum=1", "missing field \"GunceltruckNum\""},
        {kUpdate + "A&GuncellevelNum=abc&GunceltruckNum=1", "\"GuncellevelNum\" must be a whole number"},
        {kUpdate + "A&GuncellevelNum=1.5&GunceltruckNum=1", "\"GuncellevelNum\" must be a whole number"},
        {kUpdate + "A&GuncellevelNum=&GunceltruckNum=1", "\"GuncellevelNum\" must be a whole number"},
        {kUpdate + "A&GuncellevelNum=2147483649&GunceltruckNum=1",
         "\"GuncellevelNum\" must be a whole number"},
        {kUpdate + "A&GuncellevelNum=99999999999999999999&GunceltruckNum=1", "must be a whole number"},
        {kUpdate + std::string(300, 'x') + figures, "driverName is longer than 256 bytes"},
        {kUpdate + "%FF%FE" + figures, "driverName is not UTF-8 text"},
        {kUpdate + "A%0AB" + figures, "driverName holds control characters"},
        {kSignUp + "A&compnayName=%C4" + figures, "compnayName is not UTF-8 text"},
    };
    for (const Case& c : cases) {
        auto res = client->Get(c.target);
        ASSERT_TRUE(res) << c.target;
        EXPECT_EQ(res->status, 400) << c.target;
        EXPECT_NE(res->body.find(c.reason), std::string::npos) << c.target << " -> " << res->body;
    }
    EXPECT_TRUE(Rows().empty());
}

TEST_F(RegistrationEndpointTest, RecordsSurviveARestartOfTheServer) {
    ASSERT_EQ(client->Get(kSignUp + "A&compnayName=B&GuncellevelNum=1&GunceltruckNum=1")->status, 200);
    client.reset();
    server.reset();
    StartServer();
    auto res = client->Get(kUpdate + "A&GuncellevelNum=2&GunceltruckNum=1");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, " update recorded as #2");
    EXPECT_EQ(Rows().size(), 2u);
}

}  // namespace
