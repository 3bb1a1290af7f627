/*
 * Drives the hot key against a fake grabber, so that registering, replacing, failing and releasing
 * can be checked without a desktop. The fake's list of grabs shows what is held at a given moment,
 * and its press reaches the test through onTrigger.
 */
#include "Support/GlobalHotKey.h"

#include "support/FakeKeyGrabber.h"

#include <gtest/gtest.h>

TEST(GlobalHotKey, RegistersTheCombinationInThisDesktopsModifiers)
{
    FakeKeyGrabber grabber;
    GlobalHotKey hotKey(grabber);
    hotKey.registerHotKey(9, 0x300);
    ASSERT_EQ(grabber.grabs.size(), 1);
    EXPECT_EQ(grabber.grabs.first().keyCode, 9u);
    EXPECT_EQ(grabber.grabs.first().modifiers, Qt::ControlModifier | Qt::ShiftModifier);
}

TEST(GlobalHotKey, RegisteringAgainReplacesTheEarlierKey)
{
    FakeKeyGrabber grabber;
    GlobalHotKey hotKey(grabber);
    int triggered = 0;
    hotKey.onTrigger = [&] { ++triggered; };
    hotKey.registerHotKey(9, 0x300);
    hotKey.registerHotKey(8, 0x100);
    // One grab and not two: the earlier key has to be given up when a new one is registered.
    ASSERT_EQ(grabber.grabs.size(), 1);
    EXPECT_EQ(grabber.grabs.first().keyCode, 8u);
    grabber.press();
    EXPECT_EQ(triggered, 1);
}

TEST(GlobalHotKey, EachPressCallsOnTriggerOnceAndAPressWithoutItDoesNothing)
{
    FakeKeyGrabber grabber;
    GlobalHotKey hotKey(grabber);
    hotKey.registerHotKey(9, 0x300);
    grabber.press(); // no onTrigger yet
    int triggered = 0;
    hotKey.onTrigger = [&] { ++triggered; };
    grabber.press();
    grabber.press();
    EXPECT_EQ(triggered, 2);
}

TEST(GlobalHotKey, AFailedRegistrationLeavesNothingHeldAndALaterOneWorks)
{
    FakeKeyGrabber grabber;
    GlobalHotKey hotKey(grabber);
    int triggered = 0;
    hotKey.onTrigger = [&] { ++triggered; };
    hotKey.registerHotKey(9, 0x300);
    grabber.refuse = true;
    hotKey.registerHotKey(9, 0x300);
    // The refused attempt repeats the combination already held. The empty list shows that the old
    // grab was released and not kept as a fallback.
    EXPECT_TRUE(grabber.grabs.isEmpty());
    grabber.refuse = false;
    hotKey.registerHotKey(9, 0x300);
    grabber.press();
    EXPECT_EQ(triggered, 1);
}

TEST(GlobalHotKey, ReleasesItsKeyWhenDestroyed)
{
    FakeKeyGrabber grabber;
    {
        // The inner scope destroys the hot key while the grabber lives on, so its list can still
        // be read afterwards.
        GlobalHotKey hotKey(grabber);
        hotKey.registerHotKey(9, 0x300);
        EXPECT_EQ(grabber.grabs.size(), 1);
    }
    EXPECT_TRUE(grabber.grabs.isEmpty());
}
