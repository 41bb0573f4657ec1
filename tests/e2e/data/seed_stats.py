"""Prints a state document with two weeks of history ending today (two days off, the last
five days in a row with breaks), and on standard error the score, streak and badge texts the
statistics window must show for it."""
import json, datetime, sys, time
today = datetime.date.today()
breaks, routines = {}, {}
for i in range(14):
    d = today - datetime.timedelta(days=13 - i)
    if i in (3, 8):  # two days off
        continue
    breaks[d.isoformat()] = 3 + (i % 4)
    routines[d.isoformat()] = 4 + (i % 3)
hours_start = {str(h).zfill(2): c for h, c in [(9, 12), (11, 10), (14, 14), (16, 8)]}
hours_done = {str(h).zfill(2): c for h, c in [(9, 10), (11, 9), (14, 14), (16, 5)]}
total_b = sum(breaks.values()); total_r = sum(routines.values())
now_ms = int(time.time() * 1000)
stats = {
  "totalBreaksStarted": total_b + 6, "totalBreaksCompleted": total_b,
  "totalCompletedBreakSeconds": total_b * 300, "totalRoutinesCompleted": total_r,
  "routineCompletions": {"eyes": total_r // 2, "hydration": total_r // 3, "mobility": total_r - total_r // 2 - total_r // 3, "manual": 0},
  "dailyBreakCompletionsByDate": breaks, "dailyRoutineCompletionsByDate": routines,
  "breakStartsByHour": hours_start, "breakCompletionsByHour": hours_done,
  "unlockedBadges": [{"key": "first_break_completed", "unlockedAtEpochMs": now_ms - 10 * 86400000}],
  "lastBreakStartedAtEpochMs": now_ms - 3600000, "lastBreakCompletedAtEpochMs": now_ms - 3300000,
  "lastRoutineCompletedAtEpochMs": now_ms - 3000000}
theme = sys.argv[1] if len(sys.argv) > 1 else "light"
# What the window shows: the compliance score of this week, the streak and the first badge.
monday = today - datetime.timedelta(days=today.weekday())
week = [(monday + datetime.timedelta(days=k)).isoformat() for k in range(7)]
weekly_breaks = sum(breaks.get(d, 0) for d in week)
weekly_routines = sum(routines.get(d, 0) for d in week)
streak = 0
day = today
while breaks.get(day.isoformat(), 0) > 0:
    streak += 1
    day -= datetime.timedelta(days=1)
adherence = total_b / (total_b + 6)
clamp = lambda x: max(0.0, min(1.0, x))
score = 100 * (0.45 * clamp(adherence) + 0.35 * (clamp(weekly_breaks / 20) + clamp(weekly_routines / 35)) / 2
               + 0.2 * clamp(streak / 7))
score = int(score + 0.5)
band = "Excellent" if score >= 85 else "Strong" if score >= 70 else "Building" if score >= 50 else "At risk"
print(f"{score} / 100 ({band})", file=sys.stderr)
print(f"{streak} days", file=sys.stderr)
print(json.dumps({"preferences": {"appTheme": theme}, "session": {"premiumOnboardingCompleted": True}, "stats": stats}))
