/*
 * Runs CompanionConnection over a loopback socket against FakeAppleTV and checks the bytes of its
 * frames, the matching of answers to requests, the sealing and the time-outs. The fixture connects
 * the transport, and a test builds a connection on it, scripts the fake's answers before calling
 * and then reads the frames the fake recorded. A send may end before the fake has read the frame,
 * so tests wait for the expected number of frames before they index those that no answer confirms.
 * For sealed traffic both ends need the same two keys before the first sealed frame, since each
 * direction counts its own nonces from zero.
 */
#include "MacKit/Companion/CompanionConnection.h"

#include "Await.h"
#include "CompanionFailure.h"
#include "FakeAppleTV/FakeAppleTV.h"
#include "MacKit/Companion/CompanionCrypto.h"
#include "MacKit/Companion/SocketTransport.h"

#include <gtest/gtest.h>

using namespace tandrel;
using fake::FakeAppleTV;
using fake::Value;

namespace {

// fromHex skips characters that are not hex digits, so literals may use spaces to group bytes.
QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

// The first key seals what the device sends, the second what the Apple TV sends. They differ, so a
// mix-up of directions would make frames fail to open.
const QByteArray deviceKey = QByteArray(32, '\x11');
const QByteArray appleTVKey = QByteArray(32, '\x22');

// Counts the reads and knows whether one is still running.
class CountingTransport final : public CompanionTransport {
public:
    explicit CountingTransport(std::shared_ptr<CompanionTransport> inner) : m_inner(std::move(inner)) { }

    QCoro::Task<void> send(QByteArray bytes) override
    {
        QCoro::Task<void> sending = m_inner->send(std::move(bytes));
        co_await std::move(sending);
    }
    QCoro::Task<QByteArray> receive(qsizetype count) override
    {
        ++reads;
        ++reading;
        // A destructor lowers the count however the coroutine ends, by a value, an error or its
        // destruction, so reading is 0 only when no receive is still in progress.
        struct Done {
            int& reading;
            ~Done() { --reading; }
        } done { reading };
        QCoro::Task<QByteArray> receiving = m_inner->receive(count);
        co_return co_await std::move(receiving);
    }
    void close() override { m_inner->close(); }

    int reads = 0;
    int reading = 0;

private:
    std::shared_ptr<CompanionTransport> m_inner;
};

// Gives each test its own fake and socket. Connections made by the helpers share that one
// transport, while ids and nonce counters belong to the connection.
class CompanionWire : public testing::Test {
protected:
    void SetUp() override
    {
        transport = awaitTask(SocketTransport::connect("127.0.0.1", appleTV.port()));
        // The client side can be connected before the fake has accepted, so this waits until both
        // ends exist.
        ASSERT_TRUE(appleTV.waitForConnection());
    }
    void TearDown() override { transport->close(); }

    CompanionConnection connection(qint64 firstId = 700, double timeout = 5)
    {
        return CompanionConnection(transport, timeout, firstId);
    }
    CompanionConnection sealedConnection()
    {
        CompanionConnection connection = this->connection();
        // Nothing is sent between these two calls, so both ends switch to sealing at the same
        // frame.
        connection.enableEncryption(deviceKey, appleTVKey);
        appleTV.setKeys(deviceKey, appleTVKey);
        return connection;
    }
    void answerWith(const QString& name, std::optional<Value> content)
    {
        // The content is captured by copy because the handler runs after this helper has returned.
        // With nullopt the answer carries no content.
        appleTV.onRequest(name, [content](const Value& request) { return QList { FakeAppleTV::answer(request, content) }; });
    }
    // Reads the payload after the fake has opened it, so it serves plain and sealed frames alike.
    // The frame has to have arrived already.
    Value sent(int index) { return fake::decode(appleTV.frames().at(index).payload); }

    FakeAppleTV appleTV;
    std::shared_ptr<SocketTransport> transport;
};

} // namespace

TEST_F(CompanionWire, aRequestIsItsExactFrameAndIdsCountUp)
{
    answerWith("X", Value::dict({}));
    CompanionConnection first = connection();
    awaitTask(first.request("X", {}));
    // The header is the type 08 and the three-byte length 000014, so 20 bytes follow. The id 700
    // is 0x02BC and stands at the end with its low byte first.
    EXPECT_EQ(appleTV.received().toHex(), "080000" "14e4425f63e0425f694158425f740a425f7831bc02");
    awaitTask(first.request("X", {}));

    // A new connection on the same transport starts at 700 again, so the counter is not shared.
    CompanionConnection second = connection();
    awaitTask(second.request("X", {}));
    awaitTask(second.event("E", { { "k", OPACK(1) } }));
    awaitTask(second.request("X", {}));
    ASSERT_TRUE(appleTV.waitForFrames(5));
    // The event took 701 out of the same sequence, so the request after it has 702.
    const qint64 ids[] = { 700, 701, 700, 701, 702 };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(sent(i)["_x"].integer, ids[i]) << i;
    EXPECT_EQ(sent(3)["_t"].integer, 1);
    EXPECT_EQ(sent(3)["_i"].text, "E");
    EXPECT_EQ(sent(3)["_c"]["k"].integer, 1);
}

TEST_F(CompanionWire, sealedFramesOpenOnBothSides)
{
    answerWith("X", Value::dict({ { "ok", Value::of(true) } }));
    CompanionConnection connection = sealedConnection();
    awaitTask(connection.send(CompanionConnection::Frame::noOp, {}));
    EXPECT_EQ(awaitTask(connection.request("X", { { "n", OPACK(5) } })), OPACK::dict({ { "ok", true } }));
    // The request before used counter 0, so these five use 1 to 5. With the empty frame and the
    // request that makes seven frames.
    for (int i = 0; i < 5; ++i)
        awaitTask(connection.send(CompanionConnection::Frame::noOp, "frame"));
    ASSERT_TRUE(appleTV.waitForFrames(7));

    // The empty payload went as a bare header and took no counter.
    EXPECT_EQ(appleTV.received().left(4).toHex(), "01000000");
    EXPECT_FALSE(appleTV.frames()[0].sealed);
    EXPECT_TRUE(appleTV.frames()[1].sealed);
    EXPECT_EQ(appleTV.frames()[1].counter, 0u);
    EXPECT_EQ(sent(1)["_c"]["n"].integer, 5);
    // The sixth sealed frame opened with the nonce of counter 5.
    EXPECT_EQ(appleTV.frames()[6].counter, 5u);
    EXPECT_EQ(appleTV.frames()[6].payload, "frame");

    // The device's counter stayed at 1 through an empty frame from the Apple TV.
    appleTV.send({ 0x08, {} });
    EXPECT_TRUE(awaitTask(connection.receive()).payload.isEmpty());
    appleTV.send({ 0x08, "after" });
    // The answer to the request used the Apple TV's counter 0 and this frame uses 1. Had the empty
    // frame been counted, the device would try 2 and fail to open it.
    EXPECT_EQ(awaitTask(connection.receive()).payload, "after");
}

TEST_F(CompanionWire, aTamperedTagIsRefused)
{
    CompanionConnection connection = sealedConnection();
    // The length 0x15 is 21: five bytes of text and a tag of 16. The header is also the additional
    // data of the seal, so it must equal the bytes sent.
    const QByteArray header = hex("08000015");
    QByteArray sealed = FakeAppleTV::seal("hello", appleTVKey, FakeAppleTV::counterNonce(0), header);
    // The last byte belongs to the tag, so the text itself arrives unchanged and the check alone
    // has to refuse it.
    sealed[sealed.size() - 1] = char(sealed.back() ^ 0x01);
    appleTV.sendRaw(header + sealed);
    const CompanionError error = failure(connection.receive());
    EXPECT_EQ(error.errorDescription(),
        "The Apple TV answered in an unexpected way (a message from the Apple TV could not be decrypted).");
}

TEST_F(CompanionWire, theLargestBodyFitsTheLengthField)
{
    // Three length bytes hold at most 0xFFFFFF = 16777215. A sealed body also carries a 16-byte
    // tag, which leaves 16777199 for the payload.
    const struct {
        const char* name;
        bool sealed;
        qsizetype largest;
    } cases[] = { { "sealed", true, 16777199 }, { "plain", false, 16777215 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // These hide the fixture's members on purpose of the checks below: received() must start
        // empty and the counters at 0 for each case.
        FakeAppleTV appleTV;
        const auto transport = awaitTask(SocketTransport::connect("127.0.0.1", appleTV.port()));
        ASSERT_TRUE(appleTV.waitForConnection());
        CompanionConnection connection(transport, 5, 1);
        if (c.sealed) {
            connection.enableEncryption(deviceKey, appleTVKey);
            appleTV.setKeys(deviceKey, appleTVKey);
        }
        // The refused size goes first, so that the frame sent next shows whether the refusal left
        // anything behind.
        EXPECT_EQ(failure(connection.send(CompanionConnection::Frame::eOPACK, QByteArray(c.largest + 1, 'a'))),
            CompanionError::protocolError("message too large"));
        awaitTask(connection.send(CompanionConnection::Frame::eOPACK, QByteArray(c.largest, 'a')));
        ASSERT_TRUE(appleTV.waitForFrames(1, 20000));
        // Both cases fill the length field completely, the sealed one through its tag.
        EXPECT_EQ(appleTV.received().left(4).toHex(), "08ffffff");
        EXPECT_EQ(appleTV.frames()[0].payload.size(), c.largest);
        // The refused frame wrote nothing and used no counter.
        EXPECT_EQ(appleTV.received().size(), 4 + 0xFFFFFF);
        EXPECT_EQ(appleTV.frames()[0].counter, 0u);
        transport->close();
    }
}

TEST_F(CompanionWire, aRequestWaitsForItsOwnAnswer)
{
    // Four messages precede the answer and must be passed over: a pairing frame, an event with the
    // request's own id 12, an answer to id 11 and a message that is no dictionary. The event shows
    // that an equal id is not enough and that the kind counts too.
    appleTV.onRequest("Q", [](const Value& request) {
        return QList<FakeAppleTV::Out> {
            { 0x05, "pairing" },
            FakeAppleTV::message(Value::dict({ { "_t", Value::of(1) }, { "_i", Value::of("news") }, { "_x", Value::of(12) } })),
            FakeAppleTV::message(Value::dict({ { "_t", Value::of(3) }, { "_x", Value::of(11) }, { "_c", Value::dict({}) } })),
            FakeAppleTV::message(Value::of(3)),
            FakeAppleTV::answer(request, Value::dict({ { "n", Value::of(1) } })),
        };
    });
    CompanionConnection connection = this->connection(12);
    EXPECT_EQ(awaitTask(connection.request("Q", {})), OPACK::dict({ { "n", 1 } }));
}

TEST_F(CompanionWire, answersEndAsTheirKindSays)
{
    appleTV.onRequest("Refused", [](const Value& request) { return QList { FakeAppleTV::refusal(request, "not now") }; });
    // An answer without content gives an empty dictionary, not an error.
    answerWith("Bare", std::nullopt);
    // Forms the device's encoder never writes: a terminated dictionary, back-references, an 8-byte
    // id, a 32-bit float and a long-form text.
    appleTV.onRequest("Odd", [](const Value& request) {
        // The 33 already gives the type of the id, so mid(1) cuts the type byte that encode() put
        // in front. The id has to be the request's own, or the answer would be passed over.
        QByteArray payload = hex("ef 425f63 e1 446e616d65 a1 425f74 0b 425f78 33") + fake::encode(request["_x"], { true }).mid(1);
        payload += hex("425f66 350000c03f") + hex("425f6c") + fake::encode(Value::of("long"), { true }) + hex("03");
        return QList<FakeAppleTV::Out> { { 0x08, payload } };
    });
    appleTV.onRequest("Terminated", [](const Value& request) {
        return QList { FakeAppleTV::answer(request, Value::dict({ { "a", Value::array({ Value::of(300) }) } }), { true, true }) };
    });
    CompanionConnection connection = this->connection();
    EXPECT_EQ(failure(connection.request("Refused", {})), CompanionError::refused("The Apple TV refused “Refused”: not now"));
    EXPECT_EQ(awaitTask(connection.request("Bare", {})), OPACK(OPACK::Dict {}));
    // The value was sent as a back-reference to the key's text, so both read "name".
    EXPECT_EQ(awaitTask(connection.request("Odd", {})), OPACK::dict({ { "name", "name" } }));
    EXPECT_EQ(awaitTask(connection.request("Terminated", {})), OPACK::dict({ { "a", OPACK(OPACK::Array { 300 }) } }));
}

TEST_F(CompanionWire, anIdSentAsTextIsNoAnswer)
{
    appleTV.onRequest("Q", [](const Value&) {
        return QList { FakeAppleTV::message(Value::dict({ { "_t", Value::of(3) }, { "_x", Value::of("12") } })) };
    });
    // The text "12" looks like the id but has another kind, so the request waits until its time is
    // up. The limit of 0.2 keeps that wait short.
    CompanionConnection connection = this->connection(12, 0.2);
    EXPECT_EQ(failure(connection.request("Q", {})), CompanionError::timedOut("waiting for the Apple TV"));
}

TEST_F(CompanionWire, aPairingExchangeTakesOnlyPairingAnswers)
{
    // The ordinary message comes first and is passed over, and the pairing frame after it gives
    // the result.
    appleTV.onPairing({
        FakeAppleTV::message(Value::dict({ { "_t", Value::of(1) } })),
        { 0x06, fake::encode(Value::dict({ { "_pd", Value::data(hex("060102")) } })) },
    });
    CompanionConnection connection = this->connection();
    const OPACK::Dict answer = awaitTask(connection.exchangeAuth(CompanionConnection::Frame::psStart,
        { { "_pd", OPACK::data(hex("000100060101")) }, { "_pwTy", OPACK(1) } }));
    EXPECT_EQ(OPACK(answer), OPACK::dict({ { "_pd", OPACK::data(hex("060102")) } }));
    ASSERT_TRUE(appleTV.waitForFrames(1));
    EXPECT_EQ(appleTV.frames()[0].type, 0x03);
    EXPECT_EQ(sent(0)["_pwTy"].integer, 1);

    // A pairing frame that holds a number is an error at once, whereas request() passes over a
    // message that is no dictionary.
    appleTV.onPairing({ { 0x04, fake::encode(Value::of(5)) } });
    EXPECT_EQ(failure(connection.exchangeAuth(CompanionConnection::Frame::pvStart, {})),
        CompanionError::protocolError("pairing answer is not a dictionary"));
}

TEST_F(CompanionWire, aFrameTakesAtMostTwoReads)
{
    appleTV.onRequest("Q", [](const Value& request) {
        return QList<FakeAppleTV::Out> { { 0x01, {} }, FakeAppleTV::answer(request, Value::dict({})) };
    });
    const auto counting = std::make_shared<CountingTransport>(transport);
    CompanionConnection connection(counting, 5, 1);
    awaitTask(connection.request("Q", {}));
    // The empty frame: its header; the answer: header and body.
    EXPECT_EQ(counting->reads, 3);
}

TEST_F(CompanionWire, aTimeOutClosesTheConnectionOnceItsReadHasEnded)
{
    const auto counting = std::make_shared<CountingTransport>(transport);
    CompanionConnection connection(counting, 0.2, 1);
    EXPECT_EQ(failure(connection.request("Silent", {})), CompanionError::timedOut("waiting for the Apple TV"));
    // The error reaches the caller after the pending read has ended, so no read is left waiting on
    // the transport.
    EXPECT_EQ(counting->reading, 0);
    // The same call now fails as unreachable instead of timing out again, which shows that the
    // time-out closed the connection.
    EXPECT_EQ(failure(connection.request("Silent", {})),
        CompanionError::unreachable("The connection to the Apple TV closed."));
    EXPECT_EQ(CompanionError::timedOut("waiting for the Apple TV").errorDescription(),
        "The Apple TV did not answer in time (waiting for the Apple TV). Check that it is on and on the same network as this Mac.");
}
