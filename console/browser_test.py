#!/usr/bin/python3
"""The console in headless Chromium, driven by Selenium, against a real vxsvc.

Usage: browser_test.py VXSVC VXCTL DEMO_REG SCREENSHOT_DIR

Seeds a home of its own from the demo job, runs the service and `vxctl serve` on a
free port of 127.0.0.1, then as an administrator would: logs in, waits for the demo
job's runs to appear, holds and releases it, lengthens its interval and sees its
next start move, and sees this machine as the active host; then adds a job whose name is markup and sees it as text. Saves
console-dashboard.png and console-job.png in SCREENSHOT_DIR.
"""
import datetime
import os
import socket
import subprocess
import sys
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.common.exceptions import StaleElementReferenceException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

VXSVC, VXCTL, DEMO_REG, SHOTS = sys.argv[1:5]
ROOT = "HKLM\\Software\\Brell Software\\Vantorix"
PASSWORD = "browser test"
WAIT_S = 45


def vxctl(home, *args, **kwargs):
    subprocess.run([VXCTL, "--home", home, *args], check=True, stdout=subprocess.DEVNULL, **kwargs)


def service_time(text):
    """The time of a service date and time text; None for any other text ("planning...")."""
    try:
        return datetime.datetime.strptime(text or "", "%Y-%m-%d %I:%M:%S %p")
    except ValueError:
        return None


def browser():
    options = Options()
    options.binary_location = "/usr/bin/chromium"
    for argument in ["--headless=new", "--no-sandbox", "--disable-dev-shm-usage",
                     "--disable-gpu", "--window-size=1280,900", "--lang=en-US"]:
        options.add_argument(argument)
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def main(scenario=None, prepare=None):
    """Runs `scenario(driver, url, home)` (this file's own when None) on a home seeded from the
    demo job and then given to `prepare(home)`, before the service starts."""
    os.makedirs(SHOTS, exist_ok=True)
    with tempfile.TemporaryDirectory() as home:
        vxctl(home, "reg", "import", DEMO_REG)
        vxctl(home, "reg", "set", ROOT + "\\Config", "bAllowSvcAPIInterface", "1")
        vxctl(home, "serve", "--set-password", input=PASSWORD.encode() + b"\n",
              stderr=subprocess.DEVNULL)
        if prepare is not None:
            prepare(home)
        service = subprocess.Popen([VXSVC, "--home", home], stdout=subprocess.DEVNULL)
        console = subprocess.Popen([VXCTL, "--home", home, "serve", "--listen", "127.0.0.1:0"],
                                   stdout=subprocess.PIPE, text=True)
        driver = None
        try:
            url = console.stdout.readline().strip().rsplit(" ", 1)[-1]
            assert url.startswith("http://127.0.0.1:"), url
            driver = browser()
            (scenario or run)(driver, url, home)
        finally:
            if driver is not None:
                driver.quit()
            console.terminate()
            service.terminate()
            console.wait(timeout=30)
            service.wait(timeout=30)


# A job name is outside input: it must show as text, never run as markup.
MARKUP_NAME = "<img src=x onerror=\"document.title='run'\">"


def run(driver, url, home):
    wait = WebDriverWait(driver, WAIT_S)
    driver.get(url)
    assert driver.current_url.endswith("/login"), driver.current_url
    driver.find_element(By.NAME, "password").send_keys(PASSWORD)
    driver.find_element(By.CSS_SELECTOR, "button[type=submit]").click()

    # The demo job's runs appear on the dashboard without a reload.
    # The page redraws its table every 2 s: read it in one script call.
    def demo_rows(d):
        return d.execute_script(
            "return [...document.querySelectorAll('#jobs tbody tr')]"
            ".map(r => [...r.children].map(c => c.textContent))")

    def demo_cells(d):
        for cells in demo_rows(d):
            if cells and cells[0] == "Demo":
                return cells
        return None

    def click_link(text):
        # The table may be redrawn between finding a link and clicking it: find it again.
        WebDriverWait(driver, WAIT_S, ignored_exceptions=(StaleElementReferenceException,)).until(
            lambda d: d.find_element(By.LINK_TEXT, text).click() or True)

    cells = wait.until(lambda d: (c := demo_cells(d)) and c[4] not in ("", "-") and c[6] and c)
    assert cells[6] == "succeeded", cells
    print("dashboard: Demo last start", cells[4], "result", cells[6])
    # A home of its own: this machine alone, its running service the active one.
    hosts = driver.execute_script(
        "return [...document.querySelectorAll('#hosts tbody tr')]"
        ".map(r => [...r.children].map(c => c.textContent))")
    assert hosts == [[socket.gethostname() + " (this machine)", "active", "-", "-", "-"]], hosts
    driver.save_screenshot(os.path.join(SHOTS, "console-dashboard.png"))

    click_link("Demo")
    wait.until(lambda d: d.find_elements(By.ID, "value-iCustomTimeHourMin"))

    def status(name):
        return driver.execute_script(
            "for (const t of document.querySelectorAll('#job-status dt'))"
            "  if (t.textContent === arguments[0]) return t.nextElementSibling.textContent;"
            "return null;", name)

    def act(button, hold_text):
        driver.find_element(By.ID, button).click()
        wait.until(lambda d: "carried out" in d.find_element(By.ID, "action-result").text)
        wait.until(lambda d: status("Hold") == hold_text)

    act("hold", "held")
    print("job page: held")
    act("release", "no")
    print("job page: released")

    before = wait.until(lambda d: service_time(s := status("Next start")) and s)
    field = driver.find_element(By.ID, "value-iCustomTimeHourMin")
    assert field.get_attribute("value") == "10", field.get_attribute("value")
    field.clear()
    field.send_keys("3600")
    driver.find_element(By.ID, "save").click()
    wait.until(lambda d: d.find_element(By.ID, "save-result").text.startswith("Saved"))
    after = wait.until(lambda d: (t := service_time(s := status("Next start"))) and
                       t - service_time(before) > datetime.timedelta(minutes=30) and s)
    print("job page: next start moved from", before, "to", after)
    driver.execute_script("window.scrollTo(0, 0)")
    driver.save_screenshot(os.path.join(SHOTS, "console-job.png"))

    vxctl(home, "job", "add", MARKUP_NAME, "--on-demand")
    driver.get(url)
    wait.until(lambda d: any(c and c[0] == MARKUP_NAME for c in demo_rows(d)))
    assert not driver.find_elements(By.CSS_SELECTOR, "#jobs img"), "markup in a job name ran"
    assert driver.title != "run", driver.title
    click_link(MARKUP_NAME)
    wait.until(lambda d: d.find_element(By.CSS_SELECTOR, "h1.job-title").text == MARKUP_NAME)
    assert driver.title.startswith(MARKUP_NAME), driver.title
    print("a job named", MARKUP_NAME, "shows as text")


if __name__ == "__main__":
    main()
