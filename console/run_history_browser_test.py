#!/usr/bin/python3
"""Runs, their output and the day at a glance in headless Chromium against a real vxsvc.

Usage: run_history_browser_test.py VXSVC VXCTL DEMO_REG SCREENSHOT_DIR

Seeds a home of its own from the demo job and adds: a job that fails one time in three,
a held job due a few seconds after the start (a missed due time), a job due in three hours
(a planned start) and a job that prints a line a second on request. Then, as an
administrator would: sees the planned start, the missed one and the failures on the
dashboard's timeline, a failed run's colour in the duration chart, opens a run's output
from the keyboard, and follows a running one to its end. The page must not scroll
sideways at 390x844 because of these pictures. Saves console-dashboard.png and
console-job.png (the pictures in docs/) in SCREENSHOT_DIR.
"""
import datetime
import os
import sys

from selenium.common.exceptions import StaleElementReferenceException
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

# The same arguments as browser_test.py, which reads them; its home, service, console and
# browser serve here too. Nothing is written into the source folder.
sys.dont_write_bytecode = True
import browser_test  # noqa: E402
from browser_test import PASSWORD, SHOTS, vxctl  # noqa: E402

WAIT_S = 60
FAILED_RGB = "rgb(180, 35, 24)"
MISSED_COLOUR = "#b45309"


def add_jobs(home):
    now = datetime.datetime.now()
    held_at = now + datetime.timedelta(seconds=15)
    nightly_at = now + datetime.timedelta(hours=3)
    vxctl(home, "job", "add", "Check", "--every", "5s", "--program", "/bin/sh", "--args",
          "-c 'echo checking the disks; test $(( $(date +%s) / 5 % 3 )) -ne 0'")
    # A run fails when its exit code is not 0.
    vxctl(home, "job", "set", "Check", "bUseErrLevel", "1")
    vxctl(home, "job", "add", "Held", "--at", held_at.strftime("%H:%M:%S"), "--hold",
          "--program", "/bin/true")
    vxctl(home, "job", "add", "Nightly", "--at", nightly_at.strftime("%H:%M"),
          "--program", "/bin/true")
    vxctl(home, "job", "add", "Ticker", "--on-demand", "--program", "/bin/sh", "--args",
          "-c 'for i in $(seq 1 12); do echo tick $i; sleep 1; done'")


def timeline_marks(driver, job, kind):
    """The titles and colours of a job's marks (or bands) of one kind on the timeline."""
    return driver.execute_script(
        "const row = [...document.querySelectorAll('#timeline .tl-row')]"
        "  .find(r => r.dataset.job === arguments[0]);"
        "if (!row) return [];"
        "return [...row.querySelectorAll('.mark.' + arguments[1] + ', .band.' + arguments[1])]"
        "  .map(m => [(m.querySelector('title') || {}).textContent || '',"
        "             (m.querySelector('[stroke]') || {getAttribute: () => ''}).getAttribute('stroke')]);",
        job, kind)


def no_sideways_scroll(driver, panels):
    """Each panel and every picture in it lies within the window's width, drawn for it."""
    return driver.execute_script(
        "const width = document.documentElement.clientWidth;"
        "return arguments[0].every(id => {"
        "  const panel = document.getElementById(id);"
        "  if (!panel || panel.getBoundingClientRect().right > width + 0.5) return false;"
        "  return [...panel.querySelectorAll('svg')].every(s => s.getBoundingClientRect().right <= width + 0.5 &&"
        "    (!s.viewBox.baseVal || !s.viewBox.baseVal.width ||"
        "     Math.abs(s.viewBox.baseVal.width - s.getBoundingClientRect().width) < 2 ||"
        "     s.closest('.legend')));"
        "});", panels)


def run(driver, url, home):
    wait = WebDriverWait(driver, WAIT_S, ignored_exceptions=(StaleElementReferenceException,))
    driver.get(url)
    driver.find_element(By.NAME, "password").send_keys(PASSWORD)
    driver.find_element(By.CSS_SELECTOR, "button[type=submit]").click()

    # The day at a glance: a planned start, a missed one and failures, each with its shape.
    planned = wait.until(lambda d: timeline_marks(d, "Nightly", "planned"))
    assert "planned start" in planned[0][0] and "fixed time" in planned[0][0], planned
    print("timeline: Nightly", planned[0][0])
    missed = wait.until(lambda d: timeline_marks(d, "Held", "missed"))
    assert "(held)" in missed[0][0], missed
    assert missed[0][1] == MISSED_COLOUR, missed
    print("timeline: Held", missed[0][0])
    failed = wait.until(lambda d: timeline_marks(d, "Check", "failed"))
    print("timeline: Check", failed[0][0])
    assert driver.execute_script(
        "return document.querySelectorAll('#timeline .tl-row').length") >= 6
    driver.save_screenshot(os.path.join(SHOTS, "console-dashboard.png"))

    driver.set_window_size(390, 844)
    wait.until(lambda d: no_sideways_scroll(d, ["timeline-panel"]))
    driver.execute_script("document.getElementById('timeline-panel').scrollIntoView()")
    driver.save_screenshot(os.path.join(SHOTS, "console-dashboard-phone.png"))
    driver.set_window_size(1280, 900)

    # A failed run's colour in the duration chart, and its output opened from the keyboard.
    driver.get(url + "job?name=Check")
    fill = wait.until(lambda d: d.execute_script(
        "const bar = document.querySelector('#duration-chart rect.bar.failed');"
        "return bar && getComputedStyle(bar).fill;"))
    assert fill == FAILED_RGB, fill
    ok = driver.execute_script(
        "const bar = document.querySelector('#duration-chart rect.bar.succeeded');"
        "return bar && getComputedStyle(bar).fill;")
    assert ok and ok != FAILED_RGB, ok
    print("chart: a failed run is drawn in", fill, "a succeeded one in", ok)
    link = wait.until(lambda d: d.find_element(By.CSS_SELECTOR, "#runs tbody tr.failed a"))
    run_id = link.text
    href = link.get_attribute("href")
    newest = driver.execute_script("return document.querySelector('#runs tbody tr').dataset.run")
    link.send_keys(Keys.ENTER)
    wait.until(lambda d: "checking the disks" in d.find_element(By.ID, "run-output").text)
    wait.until(lambda d: "failed" in d.find_element(By.ID, "output-status").text)
    assert driver.find_element(By.ID, "run-output").get_attribute("data-run") == run_id
    print("output: run", run_id, "of Check opened from the keyboard")
    # The list is redrawn as runs come; the keyboard's place stays where it was.
    wait.until(lambda d: d.execute_script(
        "return document.querySelector('#runs tbody tr').dataset.run") != newest)
    assert driver.execute_script("return document.activeElement.href") == href
    # A few more runs for the picture: the status, the chart, the runs and the output.
    wait.until(lambda d: len(d.find_elements(By.CSS_SELECTOR, "#duration-chart .bar")) >= 8)
    driver.set_window_size(1280, 1300)
    driver.execute_script("window.scrollTo(0, 0)")
    driver.save_screenshot(os.path.join(SHOTS, "console-job.png"))

    driver.set_window_size(390, 844)
    wait.until(lambda d: no_sideways_scroll(d, ["runs-panel", "output-panel"]))
    driver.execute_script("document.getElementById('runs-panel').scrollIntoView()")
    driver.save_screenshot(os.path.join(SHOTS, "console-job-phone.png"))
    driver.set_window_size(1280, 900)

    # A running run's output is followed until it ends.
    driver.get(url + "job?name=Ticker")
    wait.until(lambda d: not d.find_element(By.ID, "run").get_attribute("disabled") and
               d.find_element(By.ID, "runs-note").text)
    driver.find_element(By.ID, "run").click()
    wait.until(lambda d: d.find_elements(By.CSS_SELECTOR, "#runs tbody tr a")).pop(0).click()
    wait.until(lambda d: "tick 1" in d.find_element(By.ID, "run-output").text)
    following = driver.find_element(By.ID, "output-status").text
    seen = driver.find_element(By.ID, "run-output").text
    wait.until(lambda d: "tick 12" in d.find_element(By.ID, "run-output").text)
    wait.until(lambda d: "succeeded" in d.find_element(By.ID, "output-status").text)
    assert following.startswith("Running"), following
    text = driver.find_element(By.ID, "run-output").text
    assert text.split() == " ".join(f"tick {i}" for i in range(1, 13)).split(), text
    print("output: followed while running (" + following + "; first seen " +
          repr(seen.strip()) + ") to its end")


if __name__ == "__main__":
    browser_test.main(scenario=run, prepare=add_jobs)
