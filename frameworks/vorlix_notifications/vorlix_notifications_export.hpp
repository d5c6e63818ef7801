#pragma once

// Marks what the shared library VorlixNotifications shows; all else is hidden.
#define VORLIX_NOTIFICATIONS_API __attribute__((visibility("default")))
