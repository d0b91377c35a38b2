// The type registry: which callbacks a type uses, process-wide values, operation arguments.
#include "CoreTestSupport.h"

using namespace th;
using namespace th::test;

namespace {

using TypeRegistryTest = CoreTest;

TEST_F(TypeRegistryTest, KnowsWhichCallbacksATypeUses) {
    EXPECT_EQ(engine.types().Get<Probe>().callbacks, kCallsUpdate | kCallsLateUpdate | kCallsFixedUpdate);
    EXPECT_EQ(engine.types().Get<Quiet>().callbacks, 0u);
}

TEST_F(TypeRegistryTest, StaticsResetToTheirInitialValues) {
    Probe::shared = 99;
    engine.types().ResetAllStatics();
    EXPECT_EQ(Probe::shared, 7);
}

TEST_F(TypeRegistryTest, StaticsRegisteredAgainAfterAChangeStillResetToTheProcessStartValue) {
    Probe::shared = 42;
    TypeRegistry later;
    Probe::Register(later);
    later.ResetAllStatics();
    EXPECT_EQ(Probe::shared, 7);
}

TEST_F(TypeRegistryTest, OperationsCheckTheirArgumentKind) {
    const OperationInfo* add = engine.types().Get<Probe>().FindOperation("Add");
    ASSERT_NE(add, nullptr);
    EXPECT_THROW(ConvertArg(*add, Json("3")), DataError);
    EXPECT_THROW(ConvertArg(*add, Json(1.5)), DataError);
    EXPECT_EQ(ConvertArg(*add, Json(3)), Json(3));
}

}  // namespace
