/*
 * Gives each test its own HOME, installed as it starts and removed when it ends.
 */
#include "FreshHomeForEachTest.h"

#include "TestHome.h"

namespace mup::test
{

void FreshHomeForEachTest::OnTestStart (const ::testing::TestInfo&)
{
    installFreshHome();
}

void FreshHomeForEachTest::OnTestEnd (const ::testing::TestInfo&)
{
    removeFreshHome();
}

} // namespace mup::test
